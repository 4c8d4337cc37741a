import { lazy, Suspense, useCallback, useEffect, useMemo, useState } from 'react';
import { isDesktopShell } from '../desktop/shellBridge';
import { apiClient, type ApiClient } from './api/ApiClient';
import { useSession } from './api/sessionLogic';
import { runBootSync } from './app/bootSync';
import { completeOnboarding } from './app/onboardingCompletion';
import { applyPerformanceMode, watchPerformanceMode } from './app/performanceMode';
import {
  firstView,
  replaceWithLoginRoute,
  replaceWithoutHash,
  viewForHash,
  type GuestView,
} from './app/routing';
import { chooseScreen, type SyncState } from './app/screens';
import { AuthScreen } from './signin/AuthScreen';
import { LoadingSplash } from './signin/LoadingSplash';
import type { OnboardingRecord } from './week/types';
import '../styles/app.css';

const Landing = lazy(() => import('./app/LandingPlaceholder'));
const Onboarding = lazy(() => import('../onboarding/Onboarding'));
const Board = lazy(() => import('../board/Board'));

type BootWindow = Window & {
  __TW_UI_READY__?: boolean;
  __TW_CONSUME_AUTH_INTENT__?: () => boolean;
};

/** The guest view the page opens on, from the shell, a waiting sign-in click or the hash. */
export function initialGuestView(win: Window = window): GuestView {
  const bootWin = win as BootWindow;
  const consume = bootWin.__TW_CONSUME_AUTH_INTENT__;
  return firstView({
    desktop: isDesktopShell(win),
    consumeAuthIntent: typeof consume === 'function' ? consume : undefined,
    hash: win.location.hash,
  });
}

export interface AppProps {
  /** The guest view at start; read once by the entry script. */
  initialView: GuestView;
  client?: ApiClient;
}

/** The top of the UI: session, BootSync, and which screen shows. */
export function App({ initialView, client = apiClient }: AppProps) {
  const desktop = isDesktopShell();
  const { auth, login, signup, logout } = useSession(client);
  const [view, setView] = useState<GuestView>(initialView);
  const [onboarding, setOnboarding] = useState<OnboardingRecord | null>(null);
  // The session BootSync has finished for ("<user id> <token>").
  const [syncedSession, setSyncedSession] = useState<string | null>(null);

  const userId = auth.status === 'authed' && auth.user ? auth.user.id : null;
  const sessionKey = userId === null ? null : `${userId} ${auth.token ?? ''}`;
  const guest = auth.status === 'guest' || !auth.user;

  useEffect(() => {
    const win = window as BootWindow;
    win.__TW_UI_READY__ = true;
    document.getElementById('tw-boot-hint')?.remove();
  }, []);

  useEffect(
    () => watchPerformanceMode((mode) => applyPerformanceMode(mode, document.documentElement)),
    [],
  );

  useEffect(() => {
    if (!guest || desktop) return undefined;
    const onHashChange = () => setView(viewForHash(window.location.hash));
    window.addEventListener('hashchange', onHashChange);
    return () => window.removeEventListener('hashchange', onHashChange);
  }, [guest, desktop]);

  useEffect(() => {
    if (sessionKey === null) return undefined;
    let cancelled = false;
    void runBootSync(client, () => cancelled).then((result) => {
      if (result.cancelled || cancelled) return;
      setOnboarding(result.onboarding);
      setSyncedSession(sessionKey);
    });
    return () => {
      cancelled = true;
    };
  }, [client, sessionKey]);

  const sync: SyncState = useMemo(() => {
    if (sessionKey === null || userId === null) return { kind: 'idle' };
    return syncedSession === sessionKey ? { kind: 'ready', userId } : { kind: 'syncing' };
  }, [sessionKey, syncedSession, userId]);

  const goToSignIn = useCallback(() => {
    replaceWithLoginRoute(window);
    setView('auth');
  }, []);

  const goToLanding = useCallback(() => {
    replaceWithoutHash(window);
    setView('landing');
    window.scrollTo(0, 0);
  }, []);

  const finishOnboarding = useCallback(
    (result: OnboardingRecord) => {
      setOnboarding(completeOnboarding(result, (write) => client.writeState(write)));
    },
    [client],
  );

  const screen = chooseScreen({ auth, desktop, view, sync, onboarding });
  switch (screen) {
    case 'splash':
      return <LoadingSplash />;
    case 'auth':
      return (
        <AuthScreen onLogin={login} onSignup={signup} onBack={desktop ? undefined : goToLanding} />
      );
    case 'landing':
      return (
        <Suspense fallback={<LoadingSplash />}>
          <Landing onGetStarted={goToSignIn} />
        </Suspense>
      );
    case 'onboarding':
      return (
        <Suspense fallback={<LoadingSplash />}>
          <Onboarding onComplete={finishOnboarding} />
        </Suspense>
      );
    case 'board':
      return (
        <Suspense fallback={<LoadingSplash />}>
          <Board userId={auth.user?.id ?? 0} userEmail={auth.user?.email ?? ''} onLogout={logout} />
        </Suspense>
      );
  }
}
