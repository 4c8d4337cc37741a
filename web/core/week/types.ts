/** Stored weekday ids (Monday first); the user only ever sees the English labels. */
export type DayId = 'mandag' | 'tirsdag' | 'onsdag' | 'torsdag' | 'fredag' | 'loerdag' | 'soendag';

/** The To-do pool ("backlog") or one of the seven days. */
export type ColumnId = 'backlog' | DayId;

export type TaskType =
  | 'fitness'
  | 'work-3h'
  | 'work-flex'
  | 'healthy'
  | 'stretch'
  | 'meditation'
  | 'bed'
  | 'teeth'
  | 'creatine'
  | 'run'
  | 'custom';

/** Every task type that has a progress counter. */
export type CountedTaskType = Exclude<TaskType, 'custom'>;

export type TaskStatus = 'idle' | 'in_progress' | 'completed';

export type AgentStatus = 'pending' | 'running' | 'completed' | 'failed';

export interface Task {
  id: string;
  taskType: TaskType;
  title: string;
  /** Display text such as "1–2h"; "—" when there is none. */
  duration: string;
  columnId: ColumnId;
  /** 0-based position inside a day column; absent in the pool. */
  columnOrder?: number;
  status: TaskStatus;
  startedAt?: number;
  completedAt?: number;
  /** Frozen task of a completed day: never changed, moved or removed. */
  archived?: boolean;
  keystoneId?: string;
  /** Id of the task's latest agent run, exactly as the Service returned it. */
  ghostAgentId?: string | number;
  agentStatus?: AgentStatus;
}

export interface Keystone {
  id: string;
  taskType: TaskType;
  title: string;
  duration: string;
  weeklyTarget: number;
}

export interface TypeProgress {
  done: number;
  target: number;
}

export type WeekStats = Record<CountedTaskType, TypeProgress>;

export interface DayRecordTask {
  taskType: TaskType;
  title: string;
  duration: string;
  completedAt?: number;
}

export interface DayRecord {
  day: DayId;
  completedAt: number;
  tasks: DayRecordTask[];
  /** Whole number 1–5. */
  rating?: number;
}

export interface WeekState {
  /** ISO week of the data, e.g. "2026-W1". */
  weekKey: string;
  cards: Task[];
  completedDays: DayId[];
  weekStats: WeekStats;
  /** HH:MM per day. */
  wakeTimes: Partial<Record<DayId, string>>;
  dayHistory: Partial<Record<DayId, DayRecord>>;
  keystones?: Keystone[];
  /** Epoch ms of the last write. */
  updatedAt?: number;
}

export interface TemplateTask {
  taskType: string;
  title: string;
  suggestedTime?: string;
}

export interface WeekTemplate {
  id: string;
  name: string;
  createdAt: number;
  orderedTasks: TemplateTask[];
}

export type IdentityKey = 'entrepreneur' | 'high-performer' | 'structured' | 'biohacker';

export type PresetHabitKey = 'work' | 'training' | 'supplements' | 'reading' | 'morning';

export interface OnboardingRecord {
  identity: IdentityKey;
  habits: PresetHabitKey[];
  customHabits: string[];
  completed?: boolean;
  completedAt?: number;
}

export interface DayInfo {
  id: DayId;
  label: string;
  shortLabel: string;
}

export interface CatalogueEntry {
  title: string;
  duration: string;
  /** Short label of the header statistics. */
  label: string;
}
