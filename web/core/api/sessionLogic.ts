import { useCallback, useEffect, useState } from 'react';
import { apiClient, type ApiClient } from './ApiClient';
import { ApiError, isNetworkFailure } from './ApiError';
import {
  bindLocalDataToUser,
  clearLocalPlannerData,
  clearSession,
  readSession,
  writeSession,
  type Session,
  type User,
} from './session';

export type AuthStatus = 'loading' | 'guest' | 'authed';

export interface AuthState {
  status: AuthStatus;
  user: User | null;
  token: string | null;
}

export const GUEST: AuthState = { status: 'guest', user: null, token: null };

/** A stored session starts "loading" (it is checked with the Service); none starts as guest. */
export function initialAuthState(stored: Session | null): AuthState {
  return stored ? { status: 'loading', user: stored.user, token: stored.token } : GUEST;
}

function isUser(value: unknown): value is User {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { id?: unknown }).id === 'number'
  );
}

/** What the Service said about a stored session. */
export type SessionCheck =
  { kind: 'confirmed'; user: User } | { kind: 'rejected' } | { kind: 'unconfirmed' };

/**
 * Asks the Service who the stored token belongs to. A rejected token and an
 * unreachable Service both end the session; any other failure keeps it.
 */
export async function checkStoredSession(client: ApiClient): Promise<SessionCheck> {
  try {
    const answer = await client.whoAmI();
    return isUser(answer?.user)
      ? { kind: 'confirmed', user: answer.user }
      : { kind: 'unconfirmed' };
  } catch (error) {
    if ((error instanceof ApiError && error.status === 401) || isNetworkFailure(error)) {
      return { kind: 'rejected' };
    }
    return { kind: 'unconfirmed' };
  }
}

/** Stores the outcome of a session check and gives the state that follows. */
export function applySessionCheck(
  check: SessionCheck,
  stored: Session,
  storage?: Storage | null,
): AuthState {
  switch (check.kind) {
    case 'confirmed': {
      writeSession({ token: stored.token, user: check.user }, storage);
      bindLocalDataToUser(check.user.id, storage);
      return { status: 'authed', user: check.user, token: stored.token };
    }
    case 'rejected':
      clearSession(storage);
      return GUEST;
    case 'unconfirmed':
      return { status: 'authed', user: stored.user, token: stored.token };
  }
}

/** Checks a stored session with the Service and stores the outcome. */
export async function restoreSession(
  client: ApiClient,
  stored: Session,
  storage?: Storage | null,
): Promise<AuthState> {
  return applySessionCheck(await checkStoredSession(client), stored, storage);
}

export interface SessionControls {
  auth: AuthState;
  login(email: string, password: string): Promise<void>;
  signup(email: string, password: string): Promise<void>;
  logout(): void;
}

/** Signs in with a fresh session: the local data is bound to its user, then it is stored. */
function adopt(session: Session, storage?: Storage | null): AuthState {
  bindLocalDataToUser(session.user.id, storage);
  writeSession(session, storage);
  return { status: 'authed', user: session.user, token: session.token };
}

/** The page's session: restored at start, changed by sign-in, sign-up, sign-out and expiry. */
export function useSession(client: ApiClient = apiClient): SessionControls {
  const [auth, setAuth] = useState<AuthState>(() => initialAuthState(readSession()));

  useEffect(() => {
    const removeHandler = client.onSessionExpired(() => {
      clearSession();
      setAuth(GUEST);
    });
    let ended = false;
    const stored = readSession();
    if (stored) {
      void checkStoredSession(client).then((check) => {
        if (!ended) setAuth(applySessionCheck(check, stored));
      });
    }
    return () => {
      ended = true;
      removeHandler();
    };
  }, [client]);

  const login = useCallback(
    async (email: string, password: string) => {
      setAuth(adopt(await client.login(email, password)));
    },
    [client],
  );

  const signup = useCallback(
    async (email: string, password: string) => {
      setAuth(adopt(await client.signup(email, password)));
    },
    [client],
  );

  const logout = useCallback(() => {
    clearSession();
    clearLocalPlannerData();
    setAuth(GUEST);
  }, []);

  return { auth, login, signup, logout };
}
