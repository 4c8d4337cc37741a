/**
 * `WeekStore` owns the week and the templates while the board is shown. It
 * applies the pure operations to the newest week, keeps the derived views
 * the board draws from, writes the week to local storage (throttled) and
 * pushes it to the Service (debounced, and as a keep-alive write when the
 * page goes away).
 */
import { readJson, STORAGE_KEYS, writeJson } from '../storage';
import { loadWeek, readTemplates } from './load';
import { columnTasks, dayLabel, DAY_IDS } from './model';
import * as ops from './operations';
import type { GhostAgentPatch } from './operations';
import type { PlannerPayload, WeekSyncApi } from './sync';
import type {
  ColumnId,
  DayId,
  Keystone,
  Task,
  TemplateTask,
  WeekState,
  WeekTemplate,
} from './types';

export const LOCAL_WRITE_DELAY_MS = 250;
export const SERVICE_WRITE_DELAY_MS = 400;
export const DAY_COMPLETED_DISPLAY_MS = 5000;

export type CardsByColumn = Readonly<Record<ColumnId, readonly Task[]>>;

export interface WeekStoreSnapshot {
  readonly week: WeekState;
  readonly templates: readonly WeekTemplate[];
  /** Pool in list order, days by `columnOrder`; archived tasks included. */
  readonly cardsByColumn: CardsByColumn;
  readonly completedDayCount: number;
  readonly dayJustCompleted: DayId | null;
  readonly dayJustCompletedLabel: string | null;
}

/** The week analysis request; called with the user id "local". */
export type WeekAnalyzer<Analysis> = (userId: string) => Promise<Analysis>;

export interface WeekStoreOptions<Analysis> {
  /** The signed-in user; without one nothing is sent to the Service. */
  userId: number | null;
  api: WeekSyncApi;
  /** Used by `summarizeAndResetWeek`; without it the analysis counts as failed. */
  analyze?: WeekAnalyzer<Analysis>;
  storage?: Storage;
  now?: () => number;
  /** Where `pagehide` and `visibilitychange` are heard. */
  window?: Window;
}

const COLUMNS: readonly ColumnId[] = ['backlog', ...DAY_IDS];

function sameTasks(a: readonly Task[], b: readonly Task[]): boolean {
  return a.length === b.length && a.every((task, index) => task === b[index]);
}

/**
 * Groups the tasks by column, handing back the previous array of every
 * column whose tasks are the same objects in the same order.
 */
export function groupByColumn(cards: readonly Task[], previous?: CardsByColumn): CardsByColumn {
  const grouped = {} as Record<ColumnId, readonly Task[]>;
  for (const column of COLUMNS) {
    const tasks =
      column === 'backlog'
        ? cards.filter((task) => task.columnId === 'backlog')
        : columnTasks(cards, column);
    const before = previous?.[column];
    grouped[column] = before && sameTasks(before, tasks) ? before : tasks;
  }
  return grouped;
}

export class WeekStore<Analysis = unknown> {
  private week: WeekState;
  private templates: WeekTemplate[];
  private dayJustCompleted: DayId | null = null;
  private snapshot: WeekStoreSnapshot;
  private readonly listeners = new Set<() => void>();

  private userId: number | null;
  private readonly api: WeekSyncApi;
  private readonly analyze: WeekAnalyzer<Analysis> | undefined;
  private readonly storage: Storage | undefined;
  private readonly now: () => number;
  private readonly window: Window | undefined;

  private localWriteTimer: ReturnType<typeof setTimeout> | null = null;
  private serviceWriteTimer: ReturnType<typeof setTimeout> | null = null;
  private dayCompletedTimer: ReturnType<typeof setTimeout> | null = null;
  private destroyed = false;

  constructor(options: WeekStoreOptions<Analysis>) {
    this.userId = options.userId;
    this.api = options.api;
    this.analyze = options.analyze;
    this.storage = options.storage;
    this.now = options.now ?? Date.now;
    this.window = options.window ?? (typeof window === 'undefined' ? undefined : window);

    this.week = loadWeek(
      readJson(STORAGE_KEYS.week, this.storage),
      readJson(STORAGE_KEYS.onboarding, this.storage),
      this.now(),
    );
    this.templates = readTemplates(readJson(STORAGE_KEYS.templates, this.storage));
    this.snapshot = this.buildSnapshot();

    // A fresh store stores what it loaded, but does not send it back to the
    // Service: the Service copy was reconciled before the store existed.
    this.armLocalWrite();
    this.writeTemplates();

    this.window?.addEventListener('pagehide', this.onPageHide);
    this.window?.document.addEventListener('visibilitychange', this.onVisibilityChange);
  }

  // ------------------------------------------------------------ reading

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): WeekStoreSnapshot => this.snapshot;

  // ------------------------------------------------------------ operations

  moveCard(taskId: string, target: ColumnId): void {
    this.apply((week) => ops.moveCard(week, taskId, target));
  }

  reorderInColumn(movingId: string, overId: string): void {
    this.apply((week) => ops.reorderInColumn(week, movingId, overId));
  }

  startTask(taskId: string): void {
    this.apply((week) => ops.startTask(week, taskId, this.now()));
  }

  endTask(taskId: string): void {
    this.apply((week) => ops.endTask(week, taskId, this.now()));
  }

  resetTask(taskId: string): void {
    this.apply((week) => ops.resetTask(week, taskId));
  }

  returnToBacklog(taskId: string): void {
    this.apply((week) => ops.returnToBacklog(week, taskId));
  }

  startNewDay(): void {
    this.apply((week) => ops.startNewDay(week, this.now()));
  }

  setWakeTime(day: DayId, time: string): void {
    this.apply((week) => ops.setWakeTime(week, day, time));
  }

  setDayRating(day: DayId, rating: number): void {
    this.apply((week) => ops.setDayRating(week, day, rating));
  }

  clearDayRating(day: DayId): void {
    this.apply((week) => ops.clearDayRating(week, day));
  }

  addCustomTask(title: string, duration: string, column: ColumnId): void {
    this.apply((week) => ops.addCustomTask(week, title, duration, column, this.now()));
  }

  removeCard(taskId: string): void {
    this.apply((week) => ops.removeCard(week, taskId));
  }

  updateKeystones(keystones: Keystone[]): void {
    this.apply((week) => ops.updateKeystones(week, keystones, this.now()));
  }

  /** Places pool tasks on a day; returns the ids placed, in placing order. */
  applyAIPlan(day: DayId, orderedTaskIds: readonly string[]): string[] {
    let placed: string[] = [];
    this.apply((week) => {
      const result = ops.applyAIPlan(week, day, orderedTaskIds);
      placed = result.placed;
      return result.week;
    });
    return placed;
  }

  setCardGhostAgent(taskId: string, patch: GhostAgentPatch): void {
    this.apply((week) => ops.setCardGhostAgent(week, taskId, patch, this.now()));
  }

  /**
   * Closes the week: asks for the analysis when a day was recorded, then
   * starts over with the default week. A failed analysis gives null.
   */
  async summarizeAndResetWeek(): Promise<Analysis | null> {
    let analysis: Analysis | null = null;
    if (ops.hasDayRecords(this.week) && this.analyze) {
      try {
        analysis = await this.analyze('local');
      } catch {
        analysis = null;
      }
    }
    if (this.destroyed) return analysis;
    this.clearDayJustCompleted();
    this.apply(() => ops.resetWeek(this.now()));
    return analysis;
  }

  saveTemplate(name: string, orderedTasks: readonly TemplateTask[]): WeekTemplate {
    const { templates, template } = ops.saveTemplate(
      this.templates,
      name,
      orderedTasks,
      this.now(),
    );
    if (this.destroyed) return template;
    this.templates = templates;
    this.writeTemplates();
    this.publish();
    this.armServiceWrite();
    return template;
  }

  /** Sends the week and templates now; the caller sees the Service's answer. */
  async flushStateToServer(): Promise<void> {
    if (this.userId === null) return;
    this.cancelServiceWrite();
    await this.api.putState(this.payload());
  }

  /** A new signed-in user (or none); the first change after it is sent as usual. */
  setUserId(userId: number | null): void {
    if (userId === this.userId) return;
    this.cancelServiceWrite();
    this.userId = userId;
  }

  /** Teardown: drops a pending Service write unsent and stores the week locally. */
  destroy(): void {
    if (this.destroyed) return;
    this.window?.removeEventListener('pagehide', this.onPageHide);
    this.window?.document.removeEventListener('visibilitychange', this.onVisibilityChange);
    this.cancelServiceWrite();
    this.writeWeekNow();
    if (this.dayCompletedTimer !== null) clearTimeout(this.dayCompletedTimer);
    this.dayCompletedTimer = null;
    this.destroyed = true;
    this.listeners.clear();
  }

  // ------------------------------------------------------------ internals

  private apply(operation: (week: WeekState) => WeekState): void {
    if (this.destroyed) return;
    const before = this.week;
    const after = operation(before);
    if (after === before) return;
    this.week = after;
    const completed = ops.newlyCompletedDay(before, after);
    if (completed) this.markDayJustCompleted(completed);
    this.publish();
    this.armLocalWrite();
    this.armServiceWrite();
  }

  private markDayJustCompleted(day: DayId): void {
    this.dayJustCompleted = day;
    if (this.dayCompletedTimer !== null) clearTimeout(this.dayCompletedTimer);
    this.dayCompletedTimer = setTimeout(() => {
      this.dayCompletedTimer = null;
      this.clearDayJustCompleted();
      this.publish();
    }, DAY_COMPLETED_DISPLAY_MS);
  }

  private clearDayJustCompleted(): void {
    if (this.dayCompletedTimer !== null) clearTimeout(this.dayCompletedTimer);
    this.dayCompletedTimer = null;
    this.dayJustCompleted = null;
  }

  private buildSnapshot(previous?: WeekStoreSnapshot): WeekStoreSnapshot {
    const week = this.week;
    const cardsByColumn =
      previous && previous.week.cards === week.cards
        ? previous.cardsByColumn
        : groupByColumn(week.cards, previous?.cardsByColumn);
    const day = this.dayJustCompleted;
    return Object.freeze({
      week,
      templates: this.templates,
      cardsByColumn,
      completedDayCount: week.completedDays.length,
      dayJustCompleted: day,
      dayJustCompletedLabel: day ? dayLabel(day) : null,
    });
  }

  private publish(): void {
    const next = this.buildSnapshot(this.snapshot);
    const previous = this.snapshot;
    if (
      next.week === previous.week &&
      next.templates === previous.templates &&
      next.dayJustCompleted === previous.dayJustCompleted
    ) {
      return;
    }
    this.snapshot = next;
    for (const listener of [...this.listeners]) listener();
  }

  private armLocalWrite(): void {
    if (this.localWriteTimer !== null) return;
    this.localWriteTimer = setTimeout(() => {
      this.localWriteTimer = null;
      this.writeWeekNow();
    }, LOCAL_WRITE_DELAY_MS);
  }

  private writeWeekNow(): void {
    if (this.localWriteTimer !== null) clearTimeout(this.localWriteTimer);
    this.localWriteTimer = null;
    writeJson(STORAGE_KEYS.week, { ...this.week, updatedAt: this.now() }, this.storage);
  }

  private writeTemplates(): void {
    writeJson(STORAGE_KEYS.templates, this.templates, this.storage);
  }

  private payload(): PlannerPayload {
    return { planner: { ...this.week, updatedAt: this.now() }, templates: this.templates };
  }

  private armServiceWrite(): void {
    if (this.userId === null) return;
    this.cancelServiceWrite();
    this.serviceWriteTimer = setTimeout(() => {
      this.serviceWriteTimer = null;
      // A failed write is not retried: the week goes out with the next change
      // or at the next sign-in.
      this.api.putState(this.payload()).catch(() => undefined);
    }, SERVICE_WRITE_DELAY_MS);
  }

  private cancelServiceWrite(): void {
    if (this.serviceWriteTimer !== null) clearTimeout(this.serviceWriteTimer);
    this.serviceWriteTimer = null;
  }

  /** The page may be going away: store the week and send it while we can. */
  private readonly flushForHide = (): void => {
    if (this.destroyed) return;
    this.writeWeekNow();
    this.cancelServiceWrite();
    if (this.userId === null) return;
    try {
      this.api.putStateKeepAlive(this.payload());
    } catch {
      // The page is leaving; nothing more can be done.
    }
  };

  private readonly onPageHide = (): void => this.flushForHide();

  private readonly onVisibilityChange = (): void => {
    if (this.window?.document.visibilityState === 'hidden') this.flushForHide();
  };
}
