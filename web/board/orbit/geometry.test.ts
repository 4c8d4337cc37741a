import { nodeBaseAngle, parseAngle, ringAngleBringingLeft, spinOffsetSeconds } from './geometry';

describe('orbit geometry for four nodes', () => {
  it.each([
    [0, 0, 270, 45],
    [1, 90, 180, 30],
    [2, 180, 90, 15],
    [3, 270, 0, 0],
  ])('node %i: base %i°, opened ring %i°, resume offset %is', (index, base, ring, offset) => {
    expect(nodeBaseAngle(index, 4)).toBe(base);
    expect(ringAngleBringingLeft(index, 4)).toBe(ring);
    // The opened node then stands at nine o'clock.
    expect((ring + base) % 360).toBe(270);
    expect(spinOffsetSeconds(ring)).toBe(offset);
  });

  it.each([
    ['180deg', 180],
    ['  42.5deg', 42.5],
    ['', 0],
    [null, 0],
    ['deg', 0],
  ])('parseAngle(%j) = %d', (text, angle) => {
    expect(parseAngle(text)).toBe(angle);
  });
});
