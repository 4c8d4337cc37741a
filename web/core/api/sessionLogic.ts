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

/**
 * Checks a stored session with the Service. A confirmed user is stored and
 * owns the local data; a rejected token or an unreachable Service signs out;
 * any other failure keeps the stored user.
 */
export async function restoreSession(
  client: ApiClient,
  stored: Session,
  storage?: Storage | null,
): Promise<AuthState> {
  try {
    const answer = await client.whoAmI();
    if (!isUser(answer?.user)) throw new ApiError('Invalid answer from server.', 502);
    const session: Session = { token: stored.token, user: answer.user };
    writeSession(session, storage);
    bindLocalDataToUser(session.user.id, storage);
    return { status: 'authed', user: session.user, token: session.token };
  } catch (error) {
    if ((error instanceof ApiError && error.status === 401) || isNetworkFailure(error)) {
      clearSession(storage);
      return GUEST;
    }
    return { status: 'authed', user: stored.user, token: stored.token };
  }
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
      void restoreSession(client, stored).then((next) => {
        if (!ended) setAuth(next);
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
