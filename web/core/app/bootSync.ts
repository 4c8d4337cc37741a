import type { StateWrite, StoredStateAnswer } from '../api/ApiClient';
import { STORAGE_KEYS, readJson, writeJson } from '../storage';
import { isOnboardingFinished } from '../week/model';
import type { OnboardingRecord } from '../week/types';

/** The two Service calls BootSync makes. */
export interface BootSyncApi {
  readState(): Promise<StoredStateAnswer>;
  writeState(write: StateWrite): Promise<void>;
}

/** What a run settles: the onboarding record to use, or that it was cancelled midway. */
export type BootSyncResult =
  { cancelled: true } | { cancelled: false; onboarding: OnboardingRecord | null };

const CANCELLED: BootSyncResult = { cancelled: true };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function updatedAt(week: unknown): number {
  const value = isObject(week) ? week.updatedAt : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function asRecord(value: unknown): OnboardingRecord | null {
  return isObject(value) ? (value as unknown as OnboardingRecord) : null;
}

async function sendIgnoringFailure(api: BootSyncApi, write: StateWrite): Promise<void> {
  try {
    await api.writeState(write);
  } catch {
    // The Service copy is refreshed by the board's next write.
  }
}

/**
 * Reconciles this device's week with the Service copy after sign-in: the newer
 * `updatedAt` wins and equal times go to the Service. Then settles the
 * onboarding record, preferring the Service's. A failed read goes on with
 * local data; failed writes are ignored. A cancelled run writes nothing more.
 */
export async function runBootSync(
  api: BootSyncApi,
  isCancelled: () => boolean,
  storage?: Storage | null,
): Promise<BootSyncResult> {
  let answer: StoredStateAnswer;
  try {
    answer = await api.readState();
  } catch {
    if (isCancelled()) return CANCELLED;
    return { cancelled: false, onboarding: asRecord(readJson(STORAGE_KEYS.onboarding, storage)) };
  }
  if (isCancelled()) return CANCELLED;

  const localWeek = readJson(STORAGE_KEYS.week, storage);
  const storedTemplates = readJson(STORAGE_KEYS.templates, storage);
  const localTemplates = Array.isArray(storedTemplates) ? storedTemplates : [];
  const remote = answer.state;

  if (isObject(remote)) {
    if (localWeek !== null && updatedAt(localWeek) > updatedAt(remote.planner)) {
      await sendIgnoringFailure(api, { state: { planner: localWeek, templates: localTemplates } });
      if (isCancelled()) return CANCELLED;
    } else {
      if (isObject(remote.planner)) writeJson(STORAGE_KEYS.week, remote.planner, storage);
      if (Array.isArray(remote.templates))
        writeJson(STORAGE_KEYS.templates, remote.templates, storage);
    }
  } else if (localWeek !== null || localTemplates.length > 0) {
    await sendIgnoringFailure(api, { state: { planner: localWeek, templates: localTemplates } });
    if (isCancelled()) return CANCELLED;
  }

  const remoteRecord = asRecord(answer.onboarding);
  if (remoteRecord) {
    writeJson(STORAGE_KEYS.onboarding, remoteRecord, storage);
    return { cancelled: false, onboarding: remoteRecord };
  }
  const localRecord = asRecord(readJson(STORAGE_KEYS.onboarding, storage));
  if (!localRecord || !isOnboardingFinished(localRecord))
    return { cancelled: false, onboarding: null };
  await sendIgnoringFailure(api, { onboarding: localRecord });
  if (isCancelled()) return CANCELLED;
  return { cancelled: false, onboarding: localRecord };
}
