import { isOnboardingFinished } from '../week/model';
import type { OnboardingRecord } from '../week/types';
import type { AuthState } from '../api/sessionLogic';
import type { GuestView } from './routing';

export type Screen = 'splash' | 'landing' | 'auth' | 'onboarding' | 'board';

/** BootSync progress: a ready sync belongs to the user it was done for. */
export type SyncState = { kind: 'idle' } | { kind: 'syncing' } | { kind: 'ready'; userId: number };

export interface ScreenInputs {
  auth: AuthState;
  desktop: boolean;
  view: GuestView;
  sync: SyncState;
  onboarding: OnboardingRecord | null;
}

/** Which screen the app root shows for the current state. */
export function chooseScreen({ auth, desktop, view, sync, onboarding }: ScreenInputs): Screen {
  if (auth.status === 'loading') return 'splash';
  if (auth.status === 'guest' || !auth.user) {
    return !desktop && view === 'landing' ? 'landing' : 'auth';
  }
  if (sync.kind !== 'ready' || sync.userId !== auth.user.id) return 'splash';
  return onboarding && isOnboardingFinished(onboarding) ? 'board' : 'onboarding';
}
