import type { DayId, DayRecord, DayRecordTask } from '../../core/week/types';
import { formatCompletedAt, ratingHint, routineShares } from './dayOverview';
import { starFills } from './stars';

function record(day: DayId, types: string[]): DayRecord {
  const tasks = types.map(
    (taskType) => ({ taskType, title: taskType, duration: '—' }) as DayRecordTask,
  );
  return { day, completedAt: 1, tasks };
}

describe('routineShares', () => {
  it('ranks types by count over all records; ties keep first-met order', () => {
    const history = {
      onsdag: record('onsdag', ['fitness', 'healthy', 'work-3h']),
      mandag: record('mandag', ['healthy', 'work-3h', 'healthy', 'fitness']),
    };
    expect(routineShares(history)).toEqual([
      { taskType: 'healthy', label: 'Eat clean', count: 3, share: 43 },
      { taskType: 'fitness', label: 'Workout', count: 2, share: 29 },
      { taskType: 'work-3h', label: 'Work 3h', count: 2, share: 29 },
    ]);
  });

  it('rounds halves up and labels unknown types by their key', () => {
    const shares = routineShares({
      fredag: record('fredag', ['custom', 'mystery', 'bed', 'bed', 'bed', 'bed', 'bed', 'bed']),
    });
    expect(shares.map((s) => [s.label, s.share])).toEqual([
      ['Make bed', 75],
      ['Custom', 13],
      ['mystery', 13],
    ]);
  });

  it('is empty without tasks and skips empty entries', () => {
    expect(routineShares({})).toEqual([]);
    expect(routineShares({ mandag: undefined, tirsdag: record('tirsdag', []) })).toEqual([]);
  });
});

describe('ratingHint', () => {
  it.each([
    [0, 'How was the day?'],
    [1, 'Low energy'],
    [2, 'Dragging'],
    [3, 'Okay day'],
    [4, 'Good day'],
    [5, 'Perfect day'],
  ])('%i reads %j', (rating, hint) => {
    expect(ratingHint(rating)).toBe(hint);
  });
});

describe('formatCompletedAt', () => {
  it.each([
    [new Date(2026, 11, 14, 13, 5), 'Mon, Dec 14, 01:05 PM'],
    [new Date(2026, 0, 1, 0, 30), 'Thu, Jan 1, 12:30 AM'],
  ])('writes %s as %j', (date, text) => {
    expect(formatCompletedAt(date.getTime())).toBe(text);
  });
});

describe('starFills', () => {
  it.each([
    [0, [false, false, false, false, false]],
    [4, [true, true, true, true, false]],
    [5, [true, true, true, true, true]],
    [2.5, [true, true, true, false, false]],
  ])('rating %f fills %j', (rating, fills) => {
    expect(starFills(rating)).toEqual(fills);
  });
});
