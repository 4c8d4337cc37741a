import { STORAGE_KEYS, readJson, readText, removeItem, writeJson, writeText } from '../storage';

/** The user as the Service returns it; other fields are kept unchanged. */
export interface User {
  id: number;
  email: string;
  [field: string]: unknown;
}

/** The stored session. */
export interface Session {
  token: string;
  user: User;
}

/** The stored session, or null when missing, damaged or incomplete. */
export function readSession(storage?: Storage | null): Session | null {
  const value = readJson(STORAGE_KEYS.auth, storage);
  if (typeof value !== 'object' || value === null) return null;
  const { token, user } = value as { token?: unknown; user?: unknown };
  if (typeof token !== 'string' || token === '') return null;
  if (typeof user !== 'object' || user === null) return null;
  return { token, user: user as User };
}

export function writeSession(session: Session, storage?: Storage | null): void {
  writeJson(STORAGE_KEYS.auth, session, storage);
}

export function clearSession(storage?: Storage | null): void {
  removeItem(STORAGE_KEYS.auth, storage);
}

/** Removes the week, the templates and the onboarding record stored on this device. */
export function clearLocalPlannerData(storage?: Storage | null): void {
  removeItem(STORAGE_KEYS.week, storage);
  removeItem(STORAGE_KEYS.templates, storage);
  removeItem(STORAGE_KEYS.onboarding, storage);
}

/**
 * Makes the locally stored planner data belong to `userId`: data stored for
 * anyone else is removed first, so one device never shows another user's week.
 */
export function bindLocalDataToUser(userId: number, storage?: Storage | null): void {
  const owner = String(userId);
  if (readText(STORAGE_KEYS.plannerUserId, storage) === owner) return;
  clearLocalPlannerData(storage);
  writeText(STORAGE_KEYS.plannerUserId, owner, storage);
}
