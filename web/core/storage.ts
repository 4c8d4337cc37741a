/**
 * Browser storage under fixed keys. Values are JSON text unless noted.
 * Reads never throw (a missing or damaged value reads as null); failed
 * writes (quota, private mode, storage disabled) are ignored.
 */
export const STORAGE_KEYS = {
  /** local: the current `WeekState`. */
  week: 'duz-dashboard-v3',
  /** local: list of `WeekTemplate`, newest first. */
  templates: 'duz-dashboard-templates',
  /** local: the `OnboardingRecord`. */
  onboarding: 'orvane-onboarding-v1',
  /** local: the session ({ token, user }). */
  auth: 'orvane-auth-v1',
  /** local, plain text: decimal id of the user whose week is stored. */
  plannerUserId: 'orvane-planner-user-id',
  /** local: the app settings. */
  settings: 'orvane-settings-v1',
  /** session, plain text "1": a sign-in click waits to be honoured. */
  authIntent: 'tw-open-auth',
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];

function defaultStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readText(key: string, storage: Storage | null = defaultStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(
  key: string,
  text: string,
  storage: Storage | null = defaultStorage(),
): void {
  try {
    storage?.setItem(key, text);
  } catch {
    // A full or disabled storage loses this write only.
  }
}

export function readJson(key: string, storage: Storage | null = defaultStorage()): unknown {
  const text = readText(key, storage);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function writeJson(
  key: string,
  value: unknown,
  storage: Storage | null = defaultStorage(),
): void {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  writeText(key, text, storage);
}

export function removeItem(key: string, storage: Storage | null = defaultStorage()): void {
  try {
    storage?.removeItem(key);
  } catch {
    // Nothing to do: the value stays.
  }
}
