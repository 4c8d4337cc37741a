import type { StateWrite, StoredStateAnswer } from '../api/ApiClient';
import { ApiError } from '../api/ApiError';
import { STORAGE_KEYS } from '../storage';
import { runBootSync, type BootSyncApi } from './bootSync';

function fakeApi(read: () => Promise<StoredStateAnswer>, writeFails = false) {
  const writes: StateWrite[] = [];
  const api: BootSyncApi = {
    readState: read,
    writeState: (write) => {
      writes.push(JSON.parse(JSON.stringify(write)) as StateWrite);
      return writeFails ? Promise.reject(new ApiError('down', 503)) : Promise.resolve();
    },
  };
  return { api, writes };
}

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? 'null') as unknown;
const store = (key: string, value: unknown) => localStorage.setItem(key, JSON.stringify(value));

const week = (updatedAt: number | undefined, tag: string) => ({
  weekKey: '2026-W51',
  tag,
  updatedAt,
});
const template = { id: 'tpl-1', name: 'Deep week' };
const finished = {
  identity: 'structured',
  habits: ['meditation'],
  customHabits: [],
  completed: true,
};
const unfinished = { identity: 'structured', habits: [], customHabits: [] };

describe('BootSync week reconciliation', () => {
  it.each([
    {
      name: 'a newer local week is sent and stays',
      local: week(2000, 'local'),
      templates: [template],
      remote: { planner: week(1000, 'remote'), templates: [] },
      sent: { planner: week(2000, 'local'), templates: [template] },
      after: week(2000, 'local'),
    },
    {
      name: 'equal times take the Service copy',
      local: week(1000, 'local'),
      templates: [template],
      remote: { planner: week(1000, 'remote'), templates: [] },
      sent: null,
      after: week(1000, 'remote'),
      afterTemplates: [],
    },
    {
      name: 'a local week without a time loses to the Service copy',
      local: week(undefined, 'local'),
      remote: { planner: week(5, 'remote'), templates: [template] },
      sent: null,
      after: week(5, 'remote'),
      afterTemplates: [template],
    },
    {
      name: 'a local week beats a Service state without a planner',
      local: week(1, 'local'),
      remote: { planner: null, templates: [] },
      sent: { planner: week(1, 'local'), templates: [] },
      after: week(1, 'local'),
    },
    {
      name: 'no Service state: the local week is sent',
      local: week(10, 'local'),
      remote: null,
      sent: { planner: week(10, 'local'), templates: [] },
      after: week(10, 'local'),
    },
    {
      name: 'no Service state and only templates locally: sent with no week',
      local: null,
      templates: [template],
      remote: null,
      sent: { planner: null, templates: [template] },
      after: null,
    },
    {
      name: 'no Service state and nothing local: nothing is sent',
      local: null,
      remote: null,
      sent: null,
      after: null,
    },
  ])('$name', async ({ local, templates, remote, sent, after, afterTemplates }) => {
    if (local) store(STORAGE_KEYS.week, local);
    if (templates) store(STORAGE_KEYS.templates, templates);
    const { api, writes } = fakeApi(() =>
      Promise.resolve({ state: remote as StoredStateAnswer['state'], onboarding: null }),
    );
    await runBootSync(api, () => false);
    expect(writes).toEqual(sent ? [{ state: sent }] : []);
    expect(stored(STORAGE_KEYS.week)).toEqual(after);
    if (afterTemplates) expect(stored(STORAGE_KEYS.templates)).toEqual(afterTemplates);
  });

  it('a failed send of the local week is ignored', async () => {
    store(STORAGE_KEYS.week, week(2000, 'local'));
    const { api } = fakeApi(() => Promise.resolve({ state: null }), true);
    await expect(runBootSync(api, () => false)).resolves.toEqual({
      cancelled: false,
      onboarding: null,
    });
    expect(stored(STORAGE_KEYS.week)).toEqual(week(2000, 'local'));
  });
});

describe('BootSync onboarding record', () => {
  it.each([
    {
      name: 'the Service record wins and is stored',
      remote: unfinished,
      local: finished,
      use: unfinished,
      sent: false,
    },
    {
      name: 'a finished local record is sent and used',
      remote: null,
      local: finished,
      use: finished,
      sent: true,
    },
    {
      name: 'a record finished only by completedAt counts',
      remote: null,
      local: { ...unfinished, completedAt: 5 },
      use: { ...unfinished, completedAt: 5 },
      sent: true,
    },
    {
      name: 'an unfinished local record means none',
      remote: null,
      local: unfinished,
      use: null,
      sent: false,
    },
    { name: 'no record anywhere means none', remote: null, local: null, use: null, sent: false },
  ])('$name', async ({ remote, local, use, sent }) => {
    if (local) store(STORAGE_KEYS.onboarding, local);
    const { api, writes } = fakeApi(() =>
      Promise.resolve({ state: null, onboarding: remote as StoredStateAnswer['onboarding'] }),
    );
    const result = await runBootSync(api, () => false);
    expect(result).toEqual({ cancelled: false, onboarding: use });
    expect(writes).toEqual(sent ? [{ onboarding: local }] : []);
    if (remote) expect(stored(STORAGE_KEYS.onboarding)).toEqual(remote);
  });

  it('uses a finished local record even when sending it fails', async () => {
    store(STORAGE_KEYS.onboarding, finished);
    const { api } = fakeApi(() => Promise.resolve({}), true);
    await expect(runBootSync(api, () => false)).resolves.toEqual({
      cancelled: false,
      onboarding: finished,
    });
  });
});

describe('BootSync failures and cancellation', () => {
  it('a failed read goes on with the local record and local data, sending nothing', async () => {
    store(STORAGE_KEYS.week, week(2000, 'local'));
    store(STORAGE_KEYS.onboarding, unfinished);
    const { api, writes } = fakeApi(() => Promise.reject(new ApiError('Failed to fetch', 0)));
    await expect(runBootSync(api, () => false)).resolves.toEqual({
      cancelled: false,
      onboarding: unfinished,
    });
    expect(writes).toEqual([]);
    expect(stored(STORAGE_KEYS.week)).toEqual(week(2000, 'local'));
  });

  it('a run cancelled while reading changes nothing', async () => {
    store(STORAGE_KEYS.week, week(1, 'local'));
    let cancelled = false;
    const { api, writes } = fakeApi(() => {
      cancelled = true;
      return Promise.resolve({
        state: { planner: week(9, 'remote'), templates: [] },
        onboarding: finished,
      } as unknown as StoredStateAnswer);
    });
    await expect(runBootSync(api, () => cancelled)).resolves.toEqual({ cancelled: true });
    expect(writes).toEqual([]);
    expect(stored(STORAGE_KEYS.week)).toEqual(week(1, 'local'));
    expect(stored(STORAGE_KEYS.onboarding)).toBeNull();
  });
});
