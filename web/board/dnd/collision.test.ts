import { overlapRatio, rankByOverlap, type Box } from './collision';

const box = (left: number, top: number, width: number, height: number): Box => ({
  left,
  top,
  width,
  height,
});

describe('overlapRatio', () => {
  it.each([
    ['identical rectangles', box(0, 0, 10, 10), box(0, 0, 10, 10), 1],
    ['half overlap', box(0, 0, 10, 10), box(5, 0, 10, 10), 0.3333],
    ['small inside large', box(10, 10, 10, 10), box(0, 0, 100, 100), 0.01],
    ['touching edges', box(0, 0, 10, 10), box(10, 0, 10, 10), 0],
    ['apart', box(0, 0, 10, 10), box(50, 50, 10, 10), 0],
    ['two sevenths', box(0, 0, 9, 1), box(5, 0, 9, 1), 0.2857],
  ])('%s', (_name, a, b, ratio) => {
    expect(overlapRatio(a, b)).toBe(ratio);
  });
});

describe('rankByOverlap', () => {
  const card = box(100, 100, 200, 80);

  it('puts the best overlap first and leaves out targets it misses', () => {
    const ranked = rankByOverlap(card, [
      { id: 'column', rect: box(80, 0, 290, 800) },
      { id: 'task', rect: box(110, 110, 200, 80) },
      { id: 'far', rect: box(900, 0, 290, 800) },
      { id: 'unmeasured', rect: null },
    ]);
    expect(ranked.map((target) => target.id)).toEqual(['task', 'column']);
  });

  it('keeps registration order for equal ratios after rounding', () => {
    const ranked = rankByOverlap(card, [
      { id: 'first', rect: box(100, 140, 200, 80) },
      { id: 'second', rect: box(100, 60, 200, 80) },
      { id: 'better', rect: box(100, 120, 200, 80) },
    ]);
    expect(ranked).toEqual([
      { id: 'better', ratio: 0.6 },
      { id: 'first', ratio: 0.3333 },
      { id: 'second', ratio: 0.3333 },
    ]);
  });
});
