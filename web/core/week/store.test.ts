import { ApiClient } from '../api/ApiClient';
import { createWeekSyncApi } from '../api/weekSyncApi';
import { STORAGE_KEYS } from '../storage';
import { defaultWeek } from './model';
import { WeekStore, type WeekStoreOptions } from './store';
import type { PlannerPayload, WeekSyncApi } from './sync';
import type { Task, WeekState } from './types';

const START = new Date(2026, 0, 7, 9).getTime(); // Wednesday of 2026-W2

/** Local storage that keeps a log of the writes to each key. */
class RecordingStorage implements Storage {
  private readonly items = new Map<string, string>();
  readonly writes: { key: string; value: string; at: number }[] = [];
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.writes.push({ key, value, at: Date.now() });
    this.items.set(key, value);
  }
  weekWrites() {
    return this.writes
      .filter((w) => w.key === STORAGE_KEYS.week)
      .map((w) => ({ at: w.at, week: JSON.parse(w.value) as WeekState }));
  }
}

function fakeApi() {
  return {
    putState: vi.fn<(payload: PlannerPayload) => Promise<void>>(() => Promise.resolve()),
    putStateKeepAlive: vi.fn<(payload: PlannerPayload) => void>(),
  } satisfies WeekSyncApi;
}

const stores: WeekStore<unknown>[] = [];

function setup(options: Partial<WeekStoreOptions<unknown>> = {}, stored?: WeekState | string) {
  const storage = new RecordingStorage();
  if (stored !== undefined) {
    storage.setItem(
      STORAGE_KEYS.week,
      typeof stored === 'string' ? stored : JSON.stringify(stored),
    );
    storage.writes.length = 0;
  }
  const api = fakeApi();
  const store = new WeekStore({ userId: 7, api, storage, ...options });
  stores.push(store);
  return { store, api, storage };
}

/** A stored current week: pool task p1, Monday's m1 open and m2 running. */
function storedWeek(): WeekState {
  const task = (id: string, fields: Partial<Task> = {}): Task => ({
    id,
    taskType: 'healthy',
    title: id,
    duration: '—',
    columnId: 'backlog',
    status: 'idle',
    ...fields,
  });
  return {
    ...defaultWeek(START),
    cards: [
      task('p1'),
      task('teeth', { taskType: 'teeth' }),
      task('creatine', { taskType: 'creatine' }),
      task('bed', { taskType: 'bed' }),
      task('m1', { columnId: 'mandag', columnOrder: 0 }),
      task('m2', { columnId: 'mandag', columnOrder: 1, status: 'in_progress', startedAt: 1 }),
      task('t1', { columnId: 'tirsdag', columnOrder: 0 }),
    ],
    updatedAt: 5,
  };
}

function hide() {
  Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
  Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
});

afterEach(() => {
  for (const store of stores.splice(0)) store.destroy();
  vi.useRealTimers();
});

describe('WeekStore loading', () => {
  it('starts from the stored week, repaired', () => {
    const { store } = setup({}, storedWeek());
    const { week } = store.getSnapshot();
    expect(week.cards.map((t) => t.id)).toEqual(storedWeek().cards.map((t) => t.id));
    expect(week.updatedAt).toBe(5);
  });

  it.each([
    ['damaged text', '{"weekKey": '],
    ['an earlier week', { ...storedWeek(), weekKey: '2026-W1' }],
  ])('starts from the default week for %s', (_name, stored) => {
    const { store } = setup({}, stored);
    expect(store.getSnapshot().week).toEqual(defaultWeek(START));
  });

  it('writes the loaded week once after 250 ms and sends nothing to the Service', async () => {
    const { api, storage } = setup({}, storedWeek());
    await vi.advanceTimersByTimeAsync(249);
    expect(storage.weekWrites()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(10_000);
    const writes = storage.weekWrites();
    expect(writes).toHaveLength(1);
    expect(writes[0]?.week.updatedAt).toBe(START + 250);
    expect(api.putState).not.toHaveBeenCalled();
    expect(api.putStateKeepAlive).not.toHaveBeenCalled();
  });

  it('stores the templates at once, dropping invalid entries', () => {
    const storage = new RecordingStorage();
    const good = { id: 'tpl-1', name: 'A', createdAt: 1, orderedTasks: [] };
    storage.setItem(STORAGE_KEYS.templates, JSON.stringify([good, { id: 2 }]));
    const store = new WeekStore({ userId: 7, api: fakeApi(), storage });
    stores.push(store);
    expect(store.getSnapshot().templates).toEqual([good]);
    expect(storage.getItem(STORAGE_KEYS.templates)).toBe(JSON.stringify([good]));
  });
});

describe('WeekStore writes', () => {
  it('writes a burst of changes locally once and sends it once, 400 ms after the last', async () => {
    const { store, api, storage } = setup({}, storedWeek());
    await vi.advanceTimersByTimeAsync(1000); // the write after loading
    storage.writes.length = 0;

    store.moveCard('p1', 'onsdag');
    await vi.advanceTimersByTimeAsync(100);
    store.startTask('p1');
    store.setWakeTime('onsdag', '06:45');
    await vi.advanceTimersByTimeAsync(300); // local write fired at +250
    store.endTask('t1');

    const writes = storage.weekWrites();
    expect(writes).toHaveLength(1);
    expect(writes[0]?.at).toBe(START + 1250);
    expect(writes[0]?.week.wakeTimes).toEqual({ onsdag: '06:45' });
    expect(api.putState).not.toHaveBeenCalled();

    await vi.advanceTimersByTimeAsync(399);
    expect(api.putState).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(api.putState).toHaveBeenCalledTimes(1);
    const payload = api.putState.mock.calls[0]?.[0];
    expect(payload?.planner.updatedAt).toBe(START + 1800);
    expect(payload?.planner.cards.find((t) => t.id === 't1')?.status).toBe('completed');
    expect(payload?.templates).toEqual([]);
    expect(storage.weekWrites()).toHaveLength(2); // the change at +400 got its own write
  });

  it('does not write or send for an operation whose guard fails', async () => {
    const { store, api, storage } = setup({}, storedWeek());
    await vi.advanceTimersByTimeAsync(1000);
    storage.writes.length = 0;
    const listener = vi.fn();
    store.subscribe(listener);
    store.moveCard('m2', 'fredag'); // running: stays
    await vi.advanceTimersByTimeAsync(1000);
    expect(listener).not.toHaveBeenCalled();
    expect(storage.writes).toHaveLength(0);
    expect(api.putState).not.toHaveBeenCalled();
  });

  it('sends nothing without a user', async () => {
    const { store, api } = setup({ userId: null }, storedWeek());
    store.moveCard('p1', 'onsdag');
    await store.flushStateToServer();
    await vi.advanceTimersByTimeAsync(1000);
    expect(api.putState).not.toHaveBeenCalled();
  });

  it('starts sending with the first change after a user is given', async () => {
    const { store, api } = setup({ userId: null }, storedWeek());
    store.moveCard('p1', 'onsdag');
    store.setUserId(7);
    await vi.advanceTimersByTimeAsync(1000);
    expect(api.putState).not.toHaveBeenCalled();
    store.moveCard('p1', 'fredag');
    await vi.advanceTimersByTimeAsync(400);
    expect(api.putState).toHaveBeenCalledTimes(1);
  });

  it('ignores a failed Service write', async () => {
    const { store, api } = setup({}, storedWeek());
    api.putState.mockRejectedValue(new Error('offline'));
    store.moveCard('p1', 'onsdag');
    await vi.advanceTimersByTimeAsync(400);
    expect(api.putState).toHaveBeenCalledTimes(1);
    store.moveCard('p1', 'fredag');
    await vi.advanceTimersByTimeAsync(400);
    expect(api.putState).toHaveBeenCalledTimes(2);
  });

  it('flushStateToServer sends now, replaces the pending write and reports failure', async () => {
    const { store, api } = setup({}, storedWeek());
    store.moveCard('p1', 'onsdag');
    await store.flushStateToServer();
    expect(api.putState).toHaveBeenCalledTimes(1);
    expect(api.putState.mock.calls[0]?.[0].planner.cards[0]?.columnId).toBe('onsdag');
    await vi.advanceTimersByTimeAsync(1000);
    expect(api.putState).toHaveBeenCalledTimes(1);

    api.putState.mockRejectedValueOnce(new Error('down'));
    await expect(store.flushStateToServer()).rejects.toThrow('down');
  });

  it('saving a template stores the list at once and sends it', async () => {
    const { store, api, storage } = setup({}, storedWeek());
    const template = store.saveTemplate(' Best ', [{ taskType: 'run', title: 'Run' }]);
    expect(JSON.parse(storage.getItem(STORAGE_KEYS.templates) ?? '')).toEqual([template]);
    expect(store.getSnapshot().templates).toEqual([template]);
    await vi.advanceTimersByTimeAsync(400);
    expect(api.putState.mock.calls[0]?.[0].templates).toEqual([template]);
  });
});

describe('WeekStore when the page goes away', () => {
  it.each([
    ['pagehide', () => window.dispatchEvent(new Event('pagehide'))],
    ['hidden', hide],
  ])('on %s writes locally at once and sends one keep-alive write', async (_name, leave) => {
    const { store, api, storage } = setup({}, storedWeek());
    store.moveCard('p1', 'onsdag');
    await vi.advanceTimersByTimeAsync(100);
    leave();
    expect(storage.weekWrites()).toHaveLength(1);
    expect(storage.weekWrites()[0]?.week.cards[0]?.columnId).toBe('onsdag');
    expect(api.putStateKeepAlive).toHaveBeenCalledTimes(1);
    expect(api.putStateKeepAlive.mock.calls[0]?.[0].planner.updatedAt).toBe(START + 100);

    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.weekWrites()).toHaveLength(1); // the armed write was cancelled
    expect(api.putState).not.toHaveBeenCalled(); // and so was the debounced send
  });

  it('a page becoming visible again writes nothing', () => {
    const { storage } = setup({}, storedWeek());
    document.dispatchEvent(new Event('visibilitychange'));
    expect(storage.weekWrites()).toHaveLength(0);
  });

  it('the keep-alive write carries the stored token, and without one nothing is sent', () => {
    const fetch = vi.fn(() => Promise.resolve(new Response(null, { status: 204 })));
    const storage = new RecordingStorage();
    const client = new ApiClient({ baseUrl: 'https://svc.test', fetch, storage });
    const store = new WeekStore({ userId: 7, api: createWeekSyncApi(client), storage });
    stores.push(store);

    window.dispatchEvent(new Event('pagehide'));
    expect(fetch).not.toHaveBeenCalled();
    expect(storage.weekWrites()).toHaveLength(1);

    storage.setItem(
      STORAGE_KEYS.auth,
      JSON.stringify({ token: 'tok', user: { id: 7, email: 'a@b' } }),
    );
    hide();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledWith(
      'https://svc.test/api/state',
      expect.objectContaining({
        method: 'PUT',
        keepalive: true,
        headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok' },
      }),
    );
  });

  it('teardown stores the week, drops the pending send and stops listening', async () => {
    const { store, api, storage } = setup({}, storedWeek());
    store.moveCard('p1', 'onsdag');
    store.destroy();
    expect(storage.weekWrites()).toHaveLength(1);
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.weekWrites()).toHaveLength(1);
    expect(api.putState).not.toHaveBeenCalled();
    expect(api.putStateKeepAlive).not.toHaveBeenCalled();
  });
});

describe('WeekStore snapshot', () => {
  it('keeps the array of every column whose tasks did not change', () => {
    const { store } = setup({}, storedWeek());
    const before = store.getSnapshot();
    expect(Object.isFrozen(before)).toBe(true);
    expect(before.cardsByColumn.mandag.map((t) => t.id)).toEqual(['m1', 'm2']);

    store.moveCard('p1', 'onsdag');
    const after = store.getSnapshot();
    expect(after).not.toBe(before);
    expect(after.cardsByColumn.backlog).not.toBe(before.cardsByColumn.backlog);
    expect(after.cardsByColumn.onsdag.map((t) => t.id)).toEqual(['p1']);
    for (const day of ['mandag', 'tirsdag', 'torsdag', 'soendag'] as const) {
      expect(after.cardsByColumn[day]).toBe(before.cardsByColumn[day]);
    }

    store.setWakeTime('mandag', '07:00'); // the task list is the same
    expect(store.getSnapshot().cardsByColumn).toBe(after.cardsByColumn);
  });

  it('sorts day columns by order and keeps the pool in list order', () => {
    const week = storedWeek();
    week.cards = week.cards.map((t) => (t.id === 'm1' ? { ...t, columnOrder: 5 } : t));
    const { store } = setup({}, week);
    const { cardsByColumn } = store.getSnapshot();
    expect(cardsByColumn.mandag.map((t) => t.id)).toEqual(['m2', 'm1']);
    expect(cardsByColumn.backlog.map((t) => t.id)).toEqual(['p1', 'teeth', 'creatine', 'bed']);
  });

  it('applies operations issued in the same turn to the newest week, in order', () => {
    const { store } = setup({}, storedWeek());
    store.moveCard('p1', 'mandag');
    store.reorderInColumn('p1', 'm1');
    expect(store.getSnapshot().cardsByColumn.mandag.map((t) => t.id)).toEqual(['p1', 'm1', 'm2']);
    expect(store.applyAIPlan('fredag', ['teeth', 'bed'])).toEqual(['teeth', 'bed']);
  });

  it('shows a just-completed day for 5 seconds, restarting on the next completion', async () => {
    const { store } = setup({}, storedWeek());
    store.endTask('t1');
    expect(store.getSnapshot()).toMatchObject({
      dayJustCompleted: 'tirsdag',
      dayJustCompletedLabel: 'Tuesday',
      completedDayCount: 1,
    });
    await vi.advanceTimersByTimeAsync(3000);
    store.endTask('m1');
    store.endTask('m2');
    expect(store.getSnapshot().dayJustCompleted).toBe('mandag');
    await vi.advanceTimersByTimeAsync(4999);
    expect(store.getSnapshot().dayJustCompleted).toBe('mandag');
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getSnapshot()).toMatchObject({
      dayJustCompleted: null,
      dayJustCompletedLabel: null,
    });
  });
});

describe('WeekStore.summarizeAndResetWeek', () => {
  it('asks for no analysis when no day was recorded', async () => {
    const analyze = vi.fn(() => Promise.resolve('analysis'));
    const { store } = setup({ analyze }, storedWeek());
    await expect(store.summarizeAndResetWeek()).resolves.toBeNull();
    expect(analyze).not.toHaveBeenCalled();
    expect(store.getSnapshot().week).toEqual(defaultWeek(START));
  });

  it.each([
    ['answers', () => Promise.resolve('analysis'), 'analysis'],
    ['fails', () => Promise.reject(new Error('AI down')), null],
    ['is missing', undefined, null],
  ])('when the analysis %s, resets the week all the same', async (_name, analyze, result) => {
    const { store } = setup(analyze ? { analyze: vi.fn(analyze) } : {}, storedWeek());
    store.endTask('t1');
    const outcome = store.summarizeAndResetWeek();
    await expect(outcome).resolves.toBe(result);
    expect(store.getSnapshot()).toMatchObject({
      week: defaultWeek(START),
      dayJustCompleted: null,
    });
  });

  it('calls the analysis with the user id "local"', async () => {
    const analyze = vi.fn((_userId: string) => Promise.resolve({ summary: 'ok' }));
    const { store } = setup({ analyze }, storedWeek());
    store.endTask('t1');
    await store.summarizeAndResetWeek();
    expect(analyze).toHaveBeenCalledWith('local');
  });
});
