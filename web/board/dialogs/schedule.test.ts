import type { Task } from '../../core/week/types';
import {
  addClockMinutes,
  buildTimeline,
  formatScheduleMinutes,
  isRangeDuration,
  parseDurationMinutes,
} from './schedule';

function task(id: string, duration: string, columnOrder?: number): Task {
  return {
    id,
    taskType: 'custom',
    title: id,
    duration,
    columnId: 'mandag',
    columnOrder,
    status: 'idle',
  };
}

describe('parseDurationMinutes', () => {
  it.each([
    // Every duration of the task catalogue.
    ['1–2h', 90],
    ['3h', 180],
    ['1–3h', 120],
    ['10–20 min', 15],
    ['~15 min', 15],
    ['30–45 min', 38],
    ['2–5 min', 4],
    ['2–3 min', 3],
    ['~2 min', 2],
    ['~20 min', 20],
    ['—', 30],
    // Preset and hand-typed forms.
    ['30–60 min', 45],
    ['15–30 min', 23],
    ['2 timer', 120],
    ['1-2h', 90],
    ['1 - 2 hours', 90],
    ['2 Hours', 120],
    ['4 hr', 240],
    ['45 minutes', 45],
    ['', 30],
    ['soon', 30],
    // "h" must end a word: "3 hats" is not three hours.
    ['3 hats', 30],
  ])('%j reads as %i minutes', (duration, minutes) => {
    expect(parseDurationMinutes(duration)).toBe(minutes);
  });
});

describe('addClockMinutes', () => {
  it.each([
    ['07:00', 90, '08:30'],
    ['07:00', 0, '07:00'],
    ['23:30', 60, '00:30'],
    ['22:00', 180, '01:00'],
    ['00:05', 24 * 60 + 10, '00:15'],
    ['09:59', 1, '10:00'],
  ])('%s plus %i minutes is %s', (clock, minutes, result) => {
    expect(addClockMinutes(clock, minutes)).toBe(result);
  });
});

describe('formatScheduleMinutes', () => {
  it.each([
    [0, '0 min'],
    [45, '45 min'],
    [59, '59 min'],
    [60, '1h'],
    [120, '2h'],
    [90, '1h 30 min'],
    [285, '4h 45 min'],
  ])('%i minutes read %j', (minutes, text) => {
    expect(formatScheduleMinutes(minutes)).toBe(text);
  });
});

describe('buildTimeline', () => {
  it('lays the tasks end to end in column order from the wake time', () => {
    const tasks = [task('eat', '10–20 min', 2), task('work', '3h', 1), task('workout', '1–2h', 0)];
    const timeline = buildTimeline(tasks, '07:00');
    expect(timeline.entries.map((e) => [e.task.id, e.start, e.end, e.minutes])).toEqual([
      ['workout', '07:00', '08:30', 90],
      ['work', '08:30', '11:30', 180],
      ['eat', '11:30', '11:45', 15],
    ]);
    expect(timeline.totalMinutes).toBe(285);
    expect(timeline.end).toBe('11:45');
  });

  it('counts a missing order as 0 and keeps list order among ties', () => {
    const tasks = [task('b', '1h', 1), task('a', '1h'), task('c', '1h', 0)];
    expect(buildTimeline(tasks, '22:00').entries.map((e) => [e.task.id, e.end])).toEqual([
      ['a', '23:00'],
      ['c', '00:00'],
      ['b', '01:00'],
    ]);
  });

  it('has no entries for an empty day', () => {
    expect(buildTimeline([], '07:00')).toEqual({ entries: [], totalMinutes: 0, end: '07:00' });
  });
});

describe('isRangeDuration', () => {
  it('marks en-dash ranges only', () => {
    expect(isRangeDuration('1–2h')).toBe(true);
    expect(isRangeDuration('1-2h')).toBe(false);
    expect(isRangeDuration('3h')).toBe(false);
  });
});
