import { readJson, readText, removeItem, STORAGE_KEYS, writeJson, writeText } from './storage';

/** A storage whose every call fails, as when storage is disabled or full. */
const broken = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new Error('quota');
  },
  removeItem: () => {
    throw new Error('denied');
  },
} as unknown as Storage;

describe('storage helpers', () => {
  it('read missing and damaged values as null', () => {
    expect(readJson(STORAGE_KEYS.week)).toBeNull();
    localStorage.setItem(STORAGE_KEYS.week, '{"weekKey":');
    expect(readJson(STORAGE_KEYS.week)).toBeNull();
    expect(readText(STORAGE_KEYS.week)).toBe('{"weekKey":');
  });

  it('round-trip JSON and plain text', () => {
    writeJson(STORAGE_KEYS.templates, [{ id: 'tpl-1' }]);
    expect(readJson(STORAGE_KEYS.templates)).toEqual([{ id: 'tpl-1' }]);
    writeText(STORAGE_KEYS.plannerUserId, '42');
    expect(localStorage.getItem('orvane-planner-user-id')).toBe('42');
    removeItem(STORAGE_KEYS.plannerUserId);
    expect(readText(STORAGE_KEYS.plannerUserId)).toBeNull();
    writeText(STORAGE_KEYS.authIntent, '1', sessionStorage);
    expect(sessionStorage.getItem('tw-open-auth')).toBe('1');
  });

  it('never throw when the storage fails', () => {
    expect(readJson(STORAGE_KEYS.week, broken)).toBeNull();
    expect(() => writeJson(STORAGE_KEYS.week, { a: 1 }, broken)).not.toThrow();
    expect(() => removeItem(STORAGE_KEYS.week, broken)).not.toThrow();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(() => writeJson(STORAGE_KEYS.week, cyclic)).not.toThrow();
  });
});
