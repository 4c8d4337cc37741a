import type { StateWrite } from '../api/ApiClient';
import { STORAGE_KEYS, writeJson } from '../storage';
import { keystonesFromOnboarding, weekFromKeystones } from '../week/model';
import type { OnboardingRecord } from '../week/types';

/**
 * Turns the onboarding result into the stored record and the first week, so
 * the board can show at once; the Service copy follows without being awaited.
 */
export function completeOnboarding(
  result: OnboardingRecord,
  send: (write: StateWrite) => Promise<void>,
  storage?: Storage | null,
): OnboardingRecord {
  const record: OnboardingRecord = { ...result, completed: true };
  const week = weekFromKeystones(keystonesFromOnboarding(record));
  writeJson(STORAGE_KEYS.onboarding, record, storage);
  writeJson(STORAGE_KEYS.week, week, storage);
  send({ onboarding: record, state: { planner: week, templates: [] } }).catch(() => undefined);
  return record;
}
