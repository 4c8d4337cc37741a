/**
 * The week's fixed tables and the pure functions that build and reshape a
 * week. Nothing here touches storage; functions that need the time take
 * `now` (epoch ms) and default to the clock.
 */
import type {
  CatalogueEntry,
  ColumnId,
  CountedTaskType,
  DayId,
  DayInfo,
  Keystone,
  OnboardingRecord,
  PresetHabitKey,
  Task,
  TaskType,
  WeekState,
  WeekStats,
} from './types';

/** The weekdays in week order (Monday first). */
export const DAYS: readonly DayInfo[] = [
  { id: 'mandag', label: 'Monday', shortLabel: 'Mon' },
  { id: 'tirsdag', label: 'Tuesday', shortLabel: 'Tue' },
  { id: 'onsdag', label: 'Wednesday', shortLabel: 'Wed' },
  { id: 'torsdag', label: 'Thursday', shortLabel: 'Thu' },
  { id: 'fredag', label: 'Friday', shortLabel: 'Fri' },
  { id: 'loerdag', label: 'Saturday', shortLabel: 'Sat' },
  { id: 'soendag', label: 'Sunday', shortLabel: 'Sun' },
];

export const DAY_IDS: readonly DayId[] = DAYS.map((day) => day.id);

export function isDayId(value: unknown): value is DayId {
  return typeof value === 'string' && (DAY_IDS as readonly string[]).includes(value);
}

export function isColumnId(value: unknown): value is ColumnId {
  return value === 'backlog' || isDayId(value);
}

/** English label of a day; an unknown id is shown as it is. */
export function dayLabel(day: string): string {
  return DAYS.find((info) => info.id === day)?.label ?? day;
}

export function dayShortLabel(day: string): string {
  return DAYS.find((info) => info.id === day)?.shortLabel ?? day;
}

/** Title and duration a new task of each type receives, and its statistics label. */
export const TASK_CATALOGUE: Readonly<Record<TaskType, CatalogueEntry>> = {
  fitness: { title: 'Workout', duration: '1–2h', label: 'Workout' },
  'work-3h': { title: 'Work — 3h block', duration: '3h', label: 'Work 3h' },
  'work-flex': { title: 'Work — flex block', duration: '1–3h', label: 'Work flex' },
  healthy: { title: 'Eat clean', duration: '10–20 min', label: 'Eat clean' },
  stretch: { title: 'Stretching', duration: '~15 min', label: 'Stretch' },
  meditation: { title: 'Meditate', duration: '30–45 min', label: 'Meditation' },
  bed: { title: 'Make the bed', duration: '2–5 min', label: 'Make bed' },
  teeth: { title: 'Brush teeth', duration: '2–3 min', label: 'Teeth' },
  creatine: { title: 'Take creatine', duration: '~2 min', label: 'Creatine' },
  run: { title: 'Run 3 km', duration: '~20 min', label: 'Run' },
  custom: { title: 'Custom task', duration: '—', label: 'Custom' },
};

/** Weekly targets of the progress counters; "custom" has no counter. */
export const WEEKLY_TARGETS: Readonly<Record<CountedTaskType, number>> = {
  fitness: 5,
  'work-3h': 14,
  'work-flex': 7,
  healthy: 21,
  stretch: 7,
  meditation: 7,
  bed: 7,
  teeth: 7,
  creatine: 7,
  run: 2,
};

export const COUNTED_TASK_TYPES = Object.keys(WEEKLY_TARGETS) as CountedTaskType[];

export function isCountedType(type: string): type is CountedTaskType {
  return Object.hasOwn(WEEKLY_TARGETS, type);
}

/** How many tasks of each type the default pool holds, in pool order (12 in all). */
export const DEFAULT_POOL: readonly (readonly [TaskType, number])[] = [
  ['fitness', 1],
  ['work-3h', 2],
  ['work-flex', 1],
  ['healthy', 3],
  ['stretch', 1],
  ['meditation', 1],
  ['bed', 1],
  ['teeth', 1],
  ['creatine', 1],
];

/** Onboarding habit choices and the keystone each yields. */
export const PRESET_HABITS: Readonly<Record<PresetHabitKey, Omit<Keystone, 'id'>>> = {
  work: {
    taskType: 'work-flex',
    title: 'Deep work — 1–3h block',
    duration: '1–3h',
    weeklyTarget: 7,
  },
  training: {
    taskType: 'fitness',
    title: 'Training',
    duration: TASK_CATALOGUE.fitness.duration,
    weeklyTarget: WEEKLY_TARGETS.fitness,
  },
  supplements: {
    taskType: 'creatine',
    title: 'Supplements / Creatine',
    duration: TASK_CATALOGUE.creatine.duration,
    weeklyTarget: WEEKLY_TARGETS.creatine,
  },
  reading: { taskType: 'custom', title: 'Reading', duration: '30–60 min', weeklyTarget: 7 },
  morning: { taskType: 'custom', title: 'Morning routine', duration: '15–30 min', weeklyTarget: 7 },
};

const DAY_MS = 86_400_000;

/**
 * ISO 8601 week of the local calendar date, e.g. "2026-W1". Counted in whole
 * calendar days, so daylight-saving changes (in either direction, in any
 * hemisphere) cannot shift the result.
 */
export function currentWeekKey(date: Date = new Date()): string {
  // The local calendar date, laid on the UTC axis where every day is 24 h.
  const day = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  const weekday = new Date(day).getUTCDay() || 7; // Monday 1 … Sunday 7
  const thursday = new Date(day + (4 - weekday) * DAY_MS);
  const year = thursday.getUTCFullYear();
  const week = Math.ceil(((thursday.getTime() - Date.UTC(year, 0, 1)) / DAY_MS + 1) / 7);
  return `${year}-W${week}`;
}

const DAY_BY_JS_WEEKDAY: readonly DayId[] = [
  'soendag',
  'mandag',
  'tirsdag',
  'onsdag',
  'torsdag',
  'fredag',
  'loerdag',
];

/** The local weekday of the given moment (now by default). */
export function todayDayId(date: Date = new Date()): DayId {
  return DAY_BY_JS_WEEKDAY[date.getDay()] ?? 'mandag';
}

// ---------------------------------------------------------------- ids

/** `length` random base-36 characters (digits and lower-case letters). */
export function randomBase36(length: number): string {
  let text = '';
  while (text.length < length) text += Math.floor(Math.random() * 36).toString(36);
  return text;
}

/** Lower-case slug of a habit title, at most 32 characters. */
export function habitSlug(title: string): string {
  return title
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '')
    .slice(0, 32);
}

export function customTaskId(now: number = Date.now()): string {
  return `custom-${now}-${randomBase36(4)}`;
}

export function templateId(now: number = Date.now()): string {
  return `tpl-${now}-${randomBase36(5)}`;
}

export function customHabitKeystoneId(index: number, title: string): string {
  return `custom-${index}-${habitSlug(title) || 'habit'}`;
}

/** Id of a keystone added in the settings. */
export function settingsKeystoneId(title: string, now: number = Date.now()): string {
  return `settings-${now}-${habitSlug(title) || 'habit'}`;
}

export function archivedTaskId(day: DayId, taskType: string, index: number): string {
  return `archived-${day}-${taskType}-${index}`;
}

// ---------------------------------------------------------------- building weeks

/** A fresh idle pool task of a catalogue type. */
export function catalogueTask(id: string, taskType: TaskType): Task {
  const { title, duration } = TASK_CATALOGUE[taskType];
  return { id, taskType, title, duration, columnId: 'backlog', status: 'idle' };
}

/** The 12 default pool tasks: `<prefix>-<type>-<n>`, n running 1…12 over the pool. */
export function buildDefaultPool(prefix: string): Task[] {
  const tasks: Task[] = [];
  for (const [taskType, count] of DEFAULT_POOL) {
    for (let i = 0; i < count; i++) {
      tasks.push(catalogueTask(`${prefix}-${taskType}-${tasks.length + 1}`, taskType));
    }
  }
  return tasks;
}

/** One idle pool task per keystone: `<prefix>-<keystone id>-<index>`. */
export function keystoneTasks(prefix: string, keystones: readonly Keystone[]): Task[] {
  return keystones.map((keystone, index) => ({
    id: `${prefix}-${keystone.id}-${index}`,
    taskType: keystone.taskType,
    title: keystone.title,
    duration: keystone.duration,
    columnId: 'backlog',
    status: 'idle',
    keystoneId: keystone.id,
  }));
}

/** What a completed day or a new day adds to the pool. */
export function freshPoolSet(
  keystones: readonly Keystone[] | undefined,
  now: number = Date.now(),
): Task[] {
  const prefix = `fresh-${now}`;
  return keystones && keystones.length > 0
    ? keystoneTasks(prefix, keystones)
    : buildDefaultPool(prefix);
}

/** Every counter at 0 done with its default target. */
export function defaultWeekStats(): WeekStats {
  const stats = {} as WeekStats;
  for (const type of COUNTED_TASK_TYPES) stats[type] = { done: 0, target: WEEKLY_TARGETS[type] };
  return stats;
}

export function defaultWeek(now: number = Date.now()): WeekState {
  return {
    weekKey: currentWeekKey(new Date(now)),
    cards: buildDefaultPool('pool'),
    completedDays: [],
    weekStats: defaultWeekStats(),
    wakeTimes: {},
    dayHistory: {},
  };
}

export function weekFromKeystones(keystones: Keystone[], now: number = Date.now()): WeekState {
  return {
    weekKey: currentWeekKey(new Date(now)),
    keystones,
    cards: keystoneTasks(`pool-${now}`, keystones),
    completedDays: [],
    weekStats: statsFromKeystones(keystones),
    wakeTimes: {},
    dayHistory: {},
    updatedAt: now,
  };
}

/** A record counts as finished when `completed` says so, or, without it, when `completedAt` is set. */
export function isOnboardingFinished(
  record: Partial<OnboardingRecord> | null | undefined,
): boolean {
  if (!record) return false;
  if (record.completed !== undefined && record.completed !== null) return record.completed === true;
  return record.completedAt !== undefined && record.completedAt !== null;
}

/** The preset habits in order, then one keystone per non-blank custom habit. */
export function keystonesFromOnboarding(
  record: Pick<OnboardingRecord, 'habits' | 'customHabits'>,
): Keystone[] {
  const keystones: Keystone[] = [];
  for (const key of record.habits ?? []) {
    const preset = Object.hasOwn(PRESET_HABITS, key) ? PRESET_HABITS[key] : undefined;
    if (preset) keystones.push({ id: `preset-${key}`, ...preset });
  }
  (record.customHabits ?? []).forEach((text, index) => {
    const title = typeof text === 'string' ? text.trim() : '';
    if (!title) return;
    keystones.push({
      id: customHabitKeystoneId(index, title),
      taskType: 'custom',
      title,
      duration: '—',
      weeklyTarget: 7,
    });
  });
  return keystones;
}

/**
 * Counters for a set of keystones: a used type gets at least its default
 * target (more when a keystone asks for more); unused types get 0/0.
 */
export function statsFromKeystones(keystones: readonly Keystone[]): WeekStats {
  const stats = defaultWeekStats();
  const used = new Set<CountedTaskType>();
  for (const keystone of keystones) {
    const type = keystone.taskType;
    if (!isCountedType(type)) continue;
    used.add(type);
    stats[type] = { done: 0, target: Math.max(WEEKLY_TARGETS[type], keystone.weeklyTarget) };
  }
  for (const type of COUNTED_TASK_TYPES) {
    if (!used.has(type)) stats[type] = { done: 0, target: 0 };
  }
  return stats;
}

/**
 * Rebuilds the pool as one task per keystone, reusing existing pool tasks
 * where they fit (same keystone id or title, else same non-custom type).
 * Tasks outside the pool stay as they are; unmatched pool tasks are dropped.
 */
export function syncPoolWithKeystones(
  tasks: readonly Task[],
  keystones: readonly Keystone[],
  now: number = Date.now(),
): Task[] {
  const kept = tasks.filter((task) => task.columnId !== 'backlog');
  const candidates = tasks.filter((task) => task.columnId === 'backlog' && !task.archived);
  const taken = new Set<number>();
  const takeFirst = (fits: (task: Task) => boolean): Task | undefined => {
    const index = candidates.findIndex((task, i) => !taken.has(i) && fits(task));
    if (index < 0) return undefined;
    taken.add(index);
    return candidates[index];
  };

  const pool = keystones.map((keystone) => {
    const match =
      takeFirst((task) => task.keystoneId === keystone.id || task.title === keystone.title) ??
      (keystone.taskType !== 'custom'
        ? takeFirst((task) => task.taskType === keystone.taskType)
        : undefined);
    if (match) return { ...match, keystoneId: keystone.id, title: keystone.title };
    return keystoneTasks(`sync-${now}`, [keystone])[0] as Task;
  });
  return [...kept, ...pool];
}

/** The week with new keystones: pool matched to them, counters restarted. */
export function applyKeystones(
  week: WeekState,
  keystones: Keystone[],
  now: number = Date.now(),
): WeekState {
  return {
    ...week,
    keystones,
    cards: syncPoolWithKeystones(week.cards, keystones, now),
    weekStats: statsFromKeystones(keystones),
    updatedAt: now,
  };
}

// ---------------------------------------------------------------- columns

/** One past the largest `columnOrder` in the column (archived tasks included); 0 when none. */
export function nextColumnOrder(tasks: readonly Task[], column: ColumnId): number {
  let largest = -1;
  for (const task of tasks) {
    if (task.columnId === column && task.columnOrder !== undefined) {
      largest = Math.max(largest, task.columnOrder);
    }
  }
  return largest + 1;
}

/** The column's tasks by `columnOrder` (absent counts as 0, ties keep list order). */
export function columnTasks(tasks: readonly Task[], column: ColumnId): Task[] {
  return tasks
    .filter((task) => task.columnId === column)
    .sort((a, b) => (a.columnOrder ?? 0) - (b.columnOrder ?? 0));
}

export function activeColumnTasks(tasks: readonly Task[], column: ColumnId): Task[] {
  return columnTasks(tasks, column).filter((task) => !task.archived);
}

/** A day is complete when it holds open (non-archived) tasks and all are completed. */
export function isDayComplete(tasks: readonly Task[], day: DayId): boolean {
  const open = tasks.filter((task) => task.columnId === day && !task.archived);
  return open.length > 0 && open.every((task) => task.status === 'completed');
}
