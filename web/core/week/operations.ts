/**
 * The rules of the board as pure functions: each takes the newest week and
 * returns the next one, or the very same week object when its guard fails.
 * Tasks that an operation does not change keep their identity, so views can
 * skip redrawing them.
 */
import {
  activeColumnTasks,
  applyKeystones,
  customTaskId,
  defaultWeek,
  freshPoolSet,
  isCountedType,
  isDayId,
  isDayComplete,
  nextColumnOrder,
  templateId,
} from './model';
import type {
  ColumnId,
  DayId,
  DayRecord,
  Keystone,
  Task,
  TemplateTask,
  WeekState,
  WeekStats,
  WeekTemplate,
} from './types';

/** Agent fields a run may write into its task. */
export type GhostAgentPatch = Partial<Pick<Task, 'ghostAgentId' | 'agentStatus'>>;

function findTask(week: WeekState, id: string): Task | undefined {
  return week.cards.find((task) => task.id === id);
}

function replaceTask(week: WeekState, id: string, update: (task: Task) => Task): WeekState {
  return { ...week, cards: week.cards.map((task) => (task.id === id ? update(task) : task)) };
}

/** `status` idle, start and completion times removed. */
/** A copy without the given optional fields (left out of the stored JSON). */
function omit<T extends object>(value: T, ...keys: (keyof T)[]): T {
  return Object.fromEntries(
    Object.entries(value).filter(([key]) => !keys.includes(key as keyof T)),
  ) as T;
}

function withResetFields(task: Task): Task {
  return { ...omit(task, 'startedAt', 'completedAt'), status: 'idle' };
}

function withoutColumnOrder(task: Task): Task {
  return omit(task, 'columnOrder');
}

/** One more completion of a type: capped at the target, and workouts at 5. */
export function raiseCounter(stats: WeekStats, type: string): WeekStats {
  if (!isCountedType(type)) return stats;
  const counter = stats[type];
  if (!counter) return stats;
  if (type === 'fitness' && counter.done >= 5) return stats;
  return { ...stats, [type]: { ...counter, done: Math.min(counter.done + 1, counter.target) } };
}

/** One completion undone, never below 0. */
export function lowerCounter(stats: WeekStats, type: string): WeekStats {
  if (!isCountedType(type)) return stats;
  const counter = stats[type];
  if (!counter) return stats;
  return { ...stats, [type]: { ...counter, done: Math.max(0, counter.done - 1) } };
}

/**
 * Archives a day whose open tasks are all done: records the day, freezes its
 * tasks and adds a fresh pool set. Unchanged unless the day just became complete.
 */
export function completeDayIfDone(week: WeekState, day: ColumnId, now: number): WeekState {
  if (!isDayId(day) || week.completedDays.includes(day) || !isDayComplete(week.cards, day)) {
    return week;
  }
  const dayTasks = activeColumnTasks(week.cards, day);
  const record: DayRecord = {
    day,
    completedAt: now,
    tasks: dayTasks.map((task) => ({
      taskType: task.taskType,
      title: task.title,
      duration: task.duration,
      ...(task.completedAt !== undefined ? { completedAt: task.completedAt } : {}),
    })),
  };
  const archiving = new Set(dayTasks.map((task) => task.id));
  return {
    ...week,
    cards: [
      ...week.cards.map((task) => (archiving.has(task.id) ? { ...task, archived: true } : task)),
      ...freshPoolSet(week.keystones, now),
    ],
    completedDays: [...week.completedDays, day],
    dayHistory: { ...week.dayHistory, [day]: record },
  };
}

/** The day a change completed, if any: the one newly listed in `completedDays`. */
export function newlyCompletedDay(before: WeekState, after: WeekState): DayId | null {
  if (before === after) return null;
  return after.completedDays.find((day) => !before.completedDays.includes(day)) ?? null;
}

export function moveCard(week: WeekState, taskId: string, target: ColumnId): WeekState {
  const task = findTask(week, taskId);
  if (!task || task.archived || task.columnId === target || task.status === 'in_progress') {
    return week;
  }
  if (
    task.taskType === 'fitness' &&
    target !== 'backlog' &&
    week.cards.some(
      (other) =>
        other.columnId === target &&
        other.taskType === 'fitness' &&
        !other.archived &&
        other.id !== taskId,
    )
  ) {
    return week;
  }
  const order = target === 'backlog' ? undefined : nextColumnOrder(week.cards, target);
  return replaceTask(week, taskId, (current) => {
    const moved = withResetFields(withoutColumnOrder(current));
    return order === undefined
      ? { ...moved, columnId: target }
      : { ...moved, columnId: target, columnOrder: order };
  });
}

export function reorderInColumn(week: WeekState, movingId: string, overId: string): WeekState {
  const moving = findTask(week, movingId);
  const over = findTask(week, overId);
  if (!moving || !over || moving.archived || over.archived || movingId === overId) return week;
  const column = moving.columnId;
  if (column !== over.columnId || column === 'backlog') return week;

  const ordered = activeColumnTasks(week.cards, column);
  const from = ordered.findIndex((task) => task.id === movingId);
  const to = ordered.findIndex((task) => task.id === overId);
  ordered.splice(to, 0, ...ordered.splice(from, 1));
  const orderById = new Map(ordered.map((task, index) => [task.id, index]));
  return {
    ...week,
    cards: week.cards.map((task) => {
      const order = orderById.get(task.id);
      return order === undefined || task.columnOrder === order
        ? task
        : { ...task, columnOrder: order };
    }),
  };
}

export function startTask(week: WeekState, taskId: string, now: number): WeekState {
  const task = findTask(week, taskId);
  // Frozen tasks of a completed day never change.
  if (!task || task.archived) return week;
  return replaceTask(week, taskId, (current) => ({
    ...current,
    status: 'in_progress',
    startedAt: now,
  }));
}

export function endTask(week: WeekState, taskId: string, now: number): WeekState {
  const task = findTask(week, taskId);
  if (!task || task.archived || task.status === 'completed') return week;
  const ended = {
    ...replaceTask(week, taskId, (current) => ({
      ...current,
      status: 'completed' as const,
      completedAt: now,
    })),
    weekStats: raiseCounter(week.weekStats, task.taskType),
  };
  return completeDayIfDone(ended, task.columnId, now);
}

export function resetTask(week: WeekState, taskId: string): WeekState {
  const task = findTask(week, taskId);
  if (!task || task.archived || task.status !== 'completed') return week;
  return {
    ...replaceTask(week, taskId, withResetFields),
    weekStats: lowerCounter(week.weekStats, task.taskType),
  };
}

export function returnToBacklog(week: WeekState, taskId: string): WeekState {
  const task = findTask(week, taskId);
  if (!task || task.archived || task.columnId === 'backlog' || task.status === 'in_progress') {
    return week;
  }
  return replaceTask(week, taskId, (current) => ({
    ...withResetFields(withoutColumnOrder(current)),
    columnId: 'backlog',
  }));
}

/** Replaces the whole pool with a fresh set. */
export function startNewDay(week: WeekState, now: number): WeekState {
  return {
    ...week,
    cards: [
      ...week.cards.filter((task) => task.columnId !== 'backlog'),
      ...freshPoolSet(week.keystones, now),
    ],
  };
}

export function setWakeTime(week: WeekState, day: DayId, time: string): WeekState {
  return { ...week, wakeTimes: { ...week.wakeTimes, [day]: time } };
}

/** Stores the rating rounded to a whole number (halves up) within 1…5. */
export function setDayRating(week: WeekState, day: DayId, rating: number): WeekState {
  const record = week.dayHistory[day];
  if (!record || !Number.isFinite(rating)) return week;
  const whole = Math.min(5, Math.max(1, Math.round(rating)));
  return { ...week, dayHistory: { ...week.dayHistory, [day]: { ...record, rating: whole } } };
}

export function clearDayRating(week: WeekState, day: DayId): WeekState {
  const record = week.dayHistory[day];
  if (!record) return week;
  return { ...week, dayHistory: { ...week.dayHistory, [day]: omit(record, 'rating') } };
}

export function addCustomTask(
  week: WeekState,
  title: string,
  duration: string,
  column: ColumnId,
  now: number,
): WeekState {
  const task: Task = {
    id: customTaskId(now),
    taskType: 'custom',
    title: title.trim(),
    duration: duration.trim() || '—',
    columnId: column,
    status: 'idle',
  };
  if (column !== 'backlog') task.columnOrder = nextColumnOrder(week.cards, column);
  return { ...week, cards: [...week.cards, task] };
}

export function removeCard(week: WeekState, taskId: string): WeekState {
  const task = findTask(week, taskId);
  if (!task || task.archived) return week;
  return { ...week, cards: week.cards.filter((other) => other.id !== taskId) };
}

/** New keystones: the pool is rebuilt from them and every counter restarts at 0. */
export function updateKeystones(week: WeekState, keystones: Keystone[], now: number): WeekState {
  return applyKeystones(week, keystones, now);
}

/**
 * Places pool tasks onto a day in the given order, after the day's tasks.
 * Running, completed, archived and unknown tasks are skipped, and so is a
 * second open workout for the day.
 */
export function applyAIPlan(
  week: WeekState,
  day: DayId,
  orderedTaskIds: readonly string[],
): { week: WeekState; placed: string[] } {
  let nextOrder = nextColumnOrder(week.cards, day);
  let workoutTaken = week.cards.some(
    (task) =>
      task.columnId === day &&
      task.taskType === 'fitness' &&
      !task.archived &&
      task.status !== 'completed',
  );
  const placedOrder = new Map<string, number>();
  const seen = new Set<string>();
  for (const id of orderedTaskIds) {
    if (seen.has(id)) continue;
    seen.add(id);
    const task = findTask(week, id);
    if (
      !task ||
      task.archived ||
      task.columnId !== 'backlog' ||
      task.status === 'in_progress' ||
      task.status === 'completed'
    ) {
      continue;
    }
    if (task.taskType === 'fitness') {
      if (workoutTaken) continue;
      workoutTaken = true;
    }
    placedOrder.set(id, nextOrder++);
  }
  if (placedOrder.size === 0) return { week, placed: [] };
  return {
    week: {
      ...week,
      cards: week.cards.map((task) => {
        const order = placedOrder.get(task.id);
        return order === undefined
          ? task
          : { ...withResetFields(task), columnId: day, columnOrder: order };
      }),
    },
    placed: [...placedOrder.keys()],
  };
}

/** Merges an agent run's fields; a run that completed completes its task. */
export function setCardGhostAgent(
  week: WeekState,
  taskId: string,
  patch: GhostAgentPatch,
  now: number,
): WeekState {
  const task = findTask(week, taskId);
  if (!task) return week;
  const completes =
    patch.agentStatus === 'completed' && task.status !== 'completed' && !task.archived;
  const patched = replaceTask(week, taskId, (current) =>
    completes
      ? { ...current, ...patch, status: 'completed', completedAt: now }
      : { ...current, ...patch },
  );
  if (!completes) return patched;
  const counted = { ...patched, weekStats: raiseCounter(week.weekStats, task.taskType) };
  return completeDayIfDone(counted, task.columnId, now);
}

/** True when some day of the week has been recorded (so an analysis has something to read). */
export function hasDayRecords(week: WeekState): boolean {
  return Object.values(week.dayHistory).some((record) => record !== undefined);
}

/** A new week from scratch; keystones come back from onboarding at the next load. */
export function resetWeek(now: number): WeekState {
  return defaultWeek(now);
}

export function saveTemplate(
  templates: readonly WeekTemplate[],
  name: string,
  orderedTasks: readonly TemplateTask[],
  now: number,
): { templates: WeekTemplate[]; template: WeekTemplate } {
  const template: WeekTemplate = {
    id: templateId(now),
    name: name.trim() || 'My template',
    createdAt: now,
    orderedTasks: orderedTasks.map(({ taskType, title, suggestedTime }) =>
      suggestedTime === undefined ? { taskType, title } : { taskType, title, suggestedTime },
    ),
  };
  return { templates: [template, ...templates], template };
}
