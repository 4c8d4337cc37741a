import { cardStatusText, formatElapsed } from './formatElapsed';

const start = 1_700_000_000_000;
const after = (minutes: number, seconds = 0) => start + (minutes * 60 + seconds) * 1000;

describe('formatElapsed', () => {
  it.each([
    [after(0, 59), '<1 min'],
    [after(12, 30), '12 min'],
    [after(59, 59), '59 min'],
    [after(60), '1h'],
    [after(61), '1h 1m'],
    [after(125), '2h 5m'],
    [after(120), '2h'],
    [start - 5000, '<1 min'],
  ])('at %i', (now, text) => {
    expect(formatElapsed(start, now)).toBe(text);
  });

  it.each([
    [{ status: 'in_progress', startedAt: start }, false, 'In progress · 59 min'],
    [{ status: 'in_progress' }, false, 'Ready'],
    [{ status: 'completed', startedAt: start }, true, 'Completed'],
    [{ status: 'idle' }, true, 'Completed'],
    [{ status: 'idle' }, false, 'Ready'],
  ])('status line of %o (done look %s)', (task, doneLook, text) => {
    expect(cardStatusText(task, doneLook, after(59, 59))).toBe(text);
  });
});
