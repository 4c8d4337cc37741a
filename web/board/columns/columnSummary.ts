import type { Task } from '../../core/week/types';
import { isFrozen } from '../cards/taskFlags';

/** A day column may offer the AI plan while it holds at most this many active tasks. */
export const PLAN_MAX_ACTIVE_TASKS = 3;

export interface ColumnSummary {
  /** Tasks that are not frozen, in column order. */
  activeTasks: Task[];
  /** Listed in the week's completed days, or holding a frozen task. */
  complete: boolean;
  activeDone: number;
  /** The header's count: active tasks, or every task once the day is complete. */
  count: number;
  showSchedule: boolean;
  showPlan: boolean;
  showOverview: boolean;
}

/** What a day column shows, derived from its tasks (in column order). */
export function summarizeColumn(tasks: readonly Task[], listedComplete: boolean): ColumnSummary {
  const activeTasks = tasks.filter((task) => !isFrozen(task));
  const complete = listedComplete || activeTasks.length < tasks.length;
  return {
    activeTasks,
    complete,
    activeDone: activeTasks.filter((task) => task.status === 'completed').length,
    count: complete ? tasks.length : activeTasks.length,
    showSchedule: activeTasks.length > 0,
    showPlan: !complete && activeTasks.length <= PLAN_MAX_ACTIVE_TASKS,
    showOverview: complete,
  };
}
