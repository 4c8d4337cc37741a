import type { Keystone, Task, TaskType, WeekStats } from '../../core/week/types';
import { TASK_CATALOGUE } from '../../core/week/model';

export interface ChipData {
  /** The keystone's id, or the task type in a week without keystones. */
  id: string;
  label: string;
  done: number;
  target: number;
  /** Picks the icon; a custom keystone shows the sparkle. */
  taskType: TaskType;
}

/** Chip order of a week without keystones (meditation before stretch). */
export const STAT_TYPE_ORDER = [
  'fitness',
  'work-3h',
  'work-flex',
  'healthy',
  'meditation',
  'stretch',
  'bed',
  'teeth',
  'creatine',
  'run',
] as const satisfies readonly TaskType[];

function completedFromKeystone(keystone: Keystone, cards: readonly Task[]): number {
  return cards.filter(
    (card) =>
      card.status === 'completed' &&
      (card.keystoneId === keystone.id || card.title === keystone.title),
  ).length;
}

function keystoneChip(
  keystone: Keystone,
  weekStats: Partial<WeekStats>,
  cards: readonly Task[],
): ChipData {
  const counter = keystone.taskType === 'custom' ? undefined : weekStats[keystone.taskType];
  return {
    id: keystone.id,
    label: keystone.title,
    done: counter ? counter.done : completedFromKeystone(keystone, cards),
    target: keystone.weeklyTarget,
    taskType: keystone.taskType,
  };
}

/**
 * One chip per keystone; without keystones one per task type of the fixed
 * order whose counter has a target. Custom keystones have no counter and are
 * counted from the week's completed tasks, archived ones included.
 */
export function deriveChips(
  weekStats: Partial<WeekStats>,
  keystones: readonly Keystone[] | undefined,
  cards: readonly Task[],
): ChipData[] {
  if (keystones && keystones.length > 0) {
    return keystones.map((keystone) => keystoneChip(keystone, weekStats, cards));
  }
  return STAT_TYPE_ORDER.flatMap((type) => {
    const counter = weekStats[type];
    if (!counter || counter.target <= 0) return [];
    return [
      {
        id: type,
        label: TASK_CATALOGUE[type].label,
        done: counter.done,
        target: counter.target,
        taskType: type,
      },
    ];
  });
}

export function chipPercentage(done: number, target: number): number {
  if (target <= 0) return 0;
  return Math.min(100, (done / target) * 100);
}

export function isChipComplete(done: number, target: number): boolean {
  return target > 0 && done >= target;
}
