/**
 * Turning stored data into a usable week: rollover to a new ISO week,
 * keystones restored from onboarding, and repairs for older or partial data.
 */
import {
  applyKeystones,
  archivedTaskId,
  catalogueTask,
  currentWeekKey,
  DAY_IDS,
  defaultWeek,
  defaultWeekStats,
  isOnboardingFinished,
  keystonesFromOnboarding,
  syncPoolWithKeystones,
} from './model';
import type {
  DayId,
  DayRecord,
  Keystone,
  OnboardingRecord,
  Task,
  WeekState,
  WeekStats,
  WeekTemplate,
} from './types';

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The week to start from: the stored one if it belongs to the current ISO
 * week and has a task list, else the default week. A stored week without
 * keystones gets them back from a finished onboarding record.
 */
export function loadWeek(stored: unknown, onboarding: unknown, now: number): WeekState {
  const weekKey = currentWeekKey(new Date(now));
  let week: WeekState =
    isObject(stored) && stored.weekKey === weekKey && Array.isArray(stored.cards)
      ? (stored as unknown as WeekState)
      : defaultWeek(now);

  if (!Array.isArray(week.keystones) || week.keystones.length === 0) {
    try {
      const record = onboarding as Partial<OnboardingRecord> | null;
      if (isOnboardingFinished(record) && Array.isArray(record?.habits) && record.habits.length) {
        week = applyKeystones(week, keystonesFromOnboarding(record as OnboardingRecord), now);
      }
    } catch {
      // A damaged onboarding record only means no keystones come back.
    }
  }
  return normalizeWeek(week, now);
}

/** Fills in what older or partial stored weeks lack. */
export function normalizeWeek(stored: WeekState, now: number): WeekState {
  // Entries that are not tasks at all would break every rule; they are dropped.
  let cards = stored.cards.filter(
    (task): task is Task => isObject(task) && typeof task.id === 'string',
  );
  let weekStats: WeekStats = defaultWeekStats();
  if (isObject(stored.weekStats)) {
    for (const [type, counter] of Object.entries(stored.weekStats)) {
      if (isObject(counter)) weekStats = { ...weekStats, [type]: counter };
    }
  }
  const keystones = Array.isArray(stored.keystones)
    ? stored.keystones.filter((keystone): keystone is Keystone => isObject(keystone))
    : undefined;
  const dayHistory: Partial<Record<DayId, DayRecord>> = {};
  if (isObject(stored.dayHistory)) {
    for (const [day, record] of Object.entries(stored.dayHistory)) {
      if (isObject(record)) dayHistory[day as DayId] = record as unknown as DayRecord;
    }
  }
  const wakeTimes = isObject(stored.wakeTimes) ? stored.wakeTimes : {};

  if (keystones && keystones.length > 0) {
    cards = syncPoolWithKeystones(cards, keystones, now);
  } else {
    if (!cards.some((task) => task.taskType === 'bed')) {
      cards = [...cards, catalogueTask(`bed-${now}`, 'bed')];
    }
    for (const type of ['teeth', 'creatine'] as const) {
      const inPool = (task: Task) =>
        task.taskType === type && task.columnId === 'backlog' && !task.archived;
      const first = cards.find(inPool);
      cards = first
        ? cards.filter((task) => task === first || !inPool(task))
        : [...cards, catalogueTask(`${type}-${now}`, type)];
      const counter = weekStats[type];
      if (counter.target !== 7) {
        weekStats = { ...weekStats, [type]: { done: Math.min(counter.done, 7), target: 7 } };
      }
    }
  }

  cards = fillColumnOrders(cards);

  const completedDays: DayId[] = Array.isArray(stored.completedDays)
    ? [...stored.completedDays]
    : [];
  const listDay = (day: DayId) => {
    if (!completedDays.includes(day)) completedDays.push(day);
  };
  for (const task of cards) {
    if (task.archived && task.columnId !== 'backlog') listDay(task.columnId);
  }
  for (const day of DAY_IDS) if (dayHistory[day]) listDay(day);

  for (const day of completedDays) {
    const record = dayHistory[day];
    if (!record || cards.some((task) => task.columnId === day)) continue;
    cards = [...cards, ...archivedTasksFromRecord(day, record)];
  }

  cards = cards.map((task) =>
    task.agentStatus === 'completed' && task.status !== 'completed'
      ? { ...task, status: 'completed', completedAt: task.completedAt ?? now }
      : task,
  );

  const week: WeekState = { ...stored, cards, weekStats, completedDays, wakeTimes, dayHistory };
  if (keystones) week.keystones = keystones;
  else delete week.keystones;
  return week;
}

/** Gives tasks of a day without a `columnOrder` their index among the day's tasks. */
function fillColumnOrders(cards: Task[]): Task[] {
  const indexInDay = new Map<Task, number>();
  for (const day of DAY_IDS) {
    cards
      .filter((task) => task.columnId === day)
      .forEach((task, index) => indexInDay.set(task, index));
  }
  return cards.map((task) => {
    const index = indexInDay.get(task);
    return index === undefined || task.columnOrder !== undefined
      ? task
      : { ...task, columnOrder: index };
  });
}

function archivedTasksFromRecord(day: DayId, record: DayRecord): Task[] {
  const tasks = Array.isArray(record.tasks) ? record.tasks : [];
  return tasks.map((entry, index) => {
    const task: Task = {
      id: archivedTaskId(day, entry.taskType, index),
      taskType: entry.taskType,
      title: entry.title,
      duration: entry.duration,
      columnId: day,
      columnOrder: index,
      status: 'completed',
      archived: true,
    };
    if (entry.completedAt !== undefined) task.completedAt = entry.completedAt;
    return task;
  });
}

/** The stored templates; a damaged list reads as empty, invalid entries are dropped. */
export function readTemplates(stored: unknown): WeekTemplate[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (entry): entry is WeekTemplate =>
      isObject(entry) &&
      typeof entry.id === 'string' &&
      typeof entry.name === 'string' &&
      Array.isArray(entry.orderedTasks),
  );
}
