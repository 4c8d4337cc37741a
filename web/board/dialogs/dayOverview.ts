import { TASK_CATALOGUE } from '../../core/week/model';
import type { DayRecord } from '../../core/week/types';

export interface RoutineShare {
  taskType: string;
  label: string;
  count: number;
  /** Whole per cent of all tasks of all records. */
  share: number;
}

export function taskTypeLabel(taskType: string): string {
  return (
    (TASK_CATALOGUE as Partial<Record<string, { label: string }>>)[taskType]?.label ?? taskType
  );
}

/**
 * How often each task type was done over the week's day records, most
 * frequent first; equal counts keep the order in which the types were met.
 */
export function routineShares(dayHistory: Partial<Record<string, DayRecord>>): RoutineShare[] {
  const counts = new Map<string, number>();
  let total = 0;
  for (const record of Object.values(dayHistory)) {
    if (!record || !Array.isArray(record.tasks)) continue;
    for (const task of record.tasks) {
      counts.set(task.taskType, (counts.get(task.taskType) ?? 0) + 1);
      total += 1;
    }
  }
  if (total === 0) return [];
  return [...counts]
    .map(([taskType, count]) => ({
      taskType,
      label: taskTypeLabel(taskType),
      count,
      share: Math.round((count / total) * 100),
    }))
    .sort((a, b) => b.count - a.count);
}

export const RATING_LABELS: Readonly<Record<number, string>> = {
  1: 'Low energy',
  2: 'Dragging',
  3: 'Okay day',
  4: 'Good day',
  5: 'Perfect day',
};

export function ratingHint(shownRating: number): string {
  return RATING_LABELS[shownRating] ?? 'How was the day?';
}

const COMPLETED_AT_FORMAT = new Intl.DateTimeFormat('en-US', {
  weekday: 'short',
  month: 'short',
  day: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hour12: true,
});

/** "Mon, Dec 14, 01:05 PM" in the user's time zone. */
export function formatCompletedAt(completedAt: number): string {
  return COMPLETED_AT_FORMAT.format(new Date(completedAt));
}
