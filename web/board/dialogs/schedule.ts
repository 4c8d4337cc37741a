import type { Task } from '../../core/week/types';

/** Minutes assumed for a duration text that none of the rules understands. */
export const DEFAULT_TASK_MINUTES = 30;

const HOUR_WORD = String.raw`(?:hours|hour|hr|h|timer)\b`;
const DASH = String.raw`\s*[–-]\s*`;
const HOUR_RANGE = new RegExp(String.raw`(\d+)${DASH}(\d+)\s*${HOUR_WORD}`);
const HOURS = new RegExp(String.raw`(\d+)\s*${HOUR_WORD}`);
const MINUTE_RANGE = new RegExp(String.raw`(\d+)${DASH}(\d+)\s*min`);
const MINUTES = /(\d+)\s*min/;

function meanRounded(a: string | undefined, b: string | undefined, factor: number): number {
  return Math.round(((Number(a) + Number(b)) / 2) * factor);
}

/**
 * Reads a task's duration text ("1–2h", "~15 min", "2 timer", "—") as
 * minutes; a range counts as its midpoint.
 */
export function parseDurationMinutes(duration: string): number {
  const text = duration.toLowerCase().replaceAll('~', '').trim();
  let match = HOUR_RANGE.exec(text);
  if (match) return meanRounded(match[1], match[2], 60);
  match = HOURS.exec(text);
  if (match) return Number(match[1]) * 60;
  match = MINUTE_RANGE.exec(text);
  if (match) return meanRounded(match[1], match[2], 1);
  match = MINUTES.exec(text);
  if (match) return Number(match[1]);
  return DEFAULT_TASK_MINUTES;
}

const MINUTES_PER_DAY = 24 * 60;

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

/** Adds minutes to an HH:MM clock time, wrapping past midnight. */
export function addClockMinutes(clock: string, minutes: number): string {
  const [hours = 0, mins = 0] = clock.split(':').map(Number);
  const total =
    (((hours * 60 + mins + minutes) % MINUTES_PER_DAY) + MINUTES_PER_DAY) % MINUTES_PER_DAY;
  return `${twoDigits(Math.floor(total / 60))}:${twoDigits(total % 60)}`;
}

/** "45 min", "2h", "1h 30 min". */
export function formatScheduleMinutes(minutes: number): string {
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest > 0 ? `${hours}h ${rest} min` : `${hours}h`;
}

export interface ScheduleEntry {
  task: Task;
  start: string;
  end: string;
  minutes: number;
}

export interface DayTimeline {
  entries: ScheduleEntry[];
  totalMinutes: number;
  /** End of the last task; the wake time itself when the day is empty. */
  end: string;
}

/** Lays a day's tasks end to end from the wake time, in column order. */
export function buildTimeline(tasks: readonly Task[], wakeTime: string): DayTimeline {
  const ordered = [...tasks].sort((a, b) => (a.columnOrder ?? 0) - (b.columnOrder ?? 0));
  const entries: ScheduleEntry[] = [];
  let start = wakeTime;
  let totalMinutes = 0;
  for (const task of ordered) {
    const minutes = parseDurationMinutes(task.duration);
    const end = addClockMinutes(start, minutes);
    entries.push({ task, start, end, minutes });
    totalMinutes += minutes;
    start = end;
  }
  return { entries, totalMinutes, end: start };
}

/** Whether a duration text is a range, which the timeline reads by its midpoint. */
export function isRangeDuration(duration: string): boolean {
  return duration.includes('–');
}
