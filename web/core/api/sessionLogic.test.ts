import { act, renderHook, waitFor } from '@testing-library/react';
import { STORAGE_KEYS } from '../storage';
import { ApiClient } from './ApiClient';
import { ApiError } from './ApiError';
import { bindLocalDataToUser, readSession } from './session';
import { GUEST, initialAuthState, restoreSession, useSession } from './sessionLogic';

const stored = { token: 'tok-1', user: { id: 7, email: 'old@example.test' } };

function fakeClient(overrides: Partial<ApiClient>): ApiClient {
  const client = new ApiClient({ baseUrl: '', fetch: () => Promise.reject(new Error('unused')) });
  return Object.assign(client, overrides);
}

function storeLocalPlanner(ownerId: string) {
  localStorage.setItem(STORAGE_KEYS.plannerUserId, ownerId);
  localStorage.setItem(STORAGE_KEYS.week, '{"updatedAt":1}');
  localStorage.setItem(STORAGE_KEYS.templates, '[]');
  localStorage.setItem(STORAGE_KEYS.onboarding, '{"completed":true}');
}

const plannerKeys = [STORAGE_KEYS.week, STORAGE_KEYS.templates, STORAGE_KEYS.onboarding];
const plannerData = () => plannerKeys.map((key) => localStorage.getItem(key));

describe('initialAuthState', () => {
  it('is loading with a stored session and guest without one', () => {
    expect(initialAuthState(stored)).toEqual({ status: 'loading', ...stored });
    expect(initialAuthState(null)).toEqual(GUEST);
  });
});

describe('restoreSession', () => {
  const fresh = { id: 7, email: 'new@example.test', name: 'Seven' };

  it.each([
    ['who-am-I succeeds', () => Promise.resolve({ user: fresh }), 'authed', fresh, true],
    ['401', () => Promise.reject(new ApiError('Unauthorized', 401)), 'guest', null, false],
    [
      'no answer',
      () => Promise.reject(new ApiError('Network request failed', 0)),
      'guest',
      null,
      false,
    ],
    [
      'engine says Load failed',
      () => Promise.reject(new TypeError('Load failed')),
      'guest',
      null,
      false,
    ],
    [
      '500',
      () => Promise.reject(new ApiError('Server responded 500', 500)),
      'authed',
      stored.user,
      true,
    ],
  ] as const)('%s', async (_name, whoAmI, status, user, keepsSession) => {
    localStorage.setItem(STORAGE_KEYS.auth, JSON.stringify(stored));
    const next = await restoreSession(fakeClient({ whoAmI } as Partial<ApiClient>), stored);
    expect(next.status).toBe(status);
    expect(next.user).toEqual(user);
    expect(readSession() !== null).toBe(keepsSession);
  });

  it('stores the returned user with the stored token and binds the local data to it', async () => {
    storeLocalPlanner('99');
    await restoreSession(
      fakeClient({ whoAmI: () => Promise.resolve({ user: fresh }) } as Partial<ApiClient>),
      stored,
    );
    expect(readSession()).toEqual({ token: 'tok-1', user: fresh });
    expect(plannerData()).toEqual([null, null, null]);
    expect(localStorage.getItem(STORAGE_KEYS.plannerUserId)).toBe('7');
  });
});

describe('bindLocalDataToUser', () => {
  it.each([
    ['another user', '8', true],
    ['no recorded owner', null, true],
    ['the same user', '7', false],
  ])('with data stored for %s', (_name, owner, removed) => {
    storeLocalPlanner(owner ?? '');
    if (owner === null) localStorage.removeItem(STORAGE_KEYS.plannerUserId);
    bindLocalDataToUser(7);
    expect(plannerData().every((value) => value === null)).toBe(removed);
    expect(localStorage.getItem(STORAGE_KEYS.plannerUserId)).toBe('7');
  });
});

describe('useSession', () => {
  const signedIn = { token: 'tok-2', user: { id: 8, email: 'b@example.test' } };

  it('signs in, binding the local data before the session is stored', async () => {
    storeLocalPlanner('7');
    const client = fakeClient({ login: () => Promise.resolve(signedIn) });
    const { result } = renderHook(() => useSession(client));
    expect(result.current.auth.status).toBe('guest');
    await act(() => result.current.login('b@example.test', 'password1'));
    expect(result.current.auth).toEqual({ status: 'authed', ...signedIn });
    expect(readSession()).toEqual(signedIn);
    expect(plannerData()).toEqual([null, null, null]);
  });

  it('passes a failed sign-in to the caller and stays a guest', async () => {
    const client = fakeClient({
      login: () => Promise.reject(new ApiError('Invalid email or password', 401)),
    });
    const { result } = renderHook(() => useSession(client));
    await expect(act(() => result.current.login('a@b.c', 'x'))).rejects.toThrow(
      'Invalid email or password',
    );
    expect(result.current.auth).toEqual(GUEST);
  });

  it('signs out: session and planner data go, the week owner stays', async () => {
    localStorage.setItem(STORAGE_KEYS.auth, JSON.stringify(signedIn));
    storeLocalPlanner('8');
    const client = fakeClient({
      whoAmI: () => Promise.resolve({ user: signedIn.user }),
    } as Partial<ApiClient>);
    const { result } = renderHook(() => useSession(client));
    await waitFor(() => expect(result.current.auth.status).toBe('authed'));
    act(() => result.current.logout());
    expect(result.current.auth).toEqual(GUEST);
    expect(readSession()).toBeNull();
    expect(plannerData()).toEqual([null, null, null]);
    expect(localStorage.getItem(STORAGE_KEYS.plannerUserId)).toBe('8');
  });

  it('becomes a guest when any authenticated call is answered 401', async () => {
    localStorage.setItem(STORAGE_KEYS.auth, JSON.stringify(signedIn));
    const client = fakeClient({
      whoAmI: () => Promise.resolve({ user: signedIn.user }),
    } as Partial<ApiClient>);
    const { result } = renderHook(() => useSession(client));
    await waitFor(() => expect(result.current.auth.status).toBe('authed'));
    act(() => client.expireSession());
    expect(result.current.auth).toEqual(GUEST);
    expect(readSession()).toBeNull();
  });

  it('ignores a session check that answers after the session logic has ended', async () => {
    localStorage.setItem(STORAGE_KEYS.auth, JSON.stringify(signedIn));
    let answer: (value: { user: typeof signedIn.user }) => void = () => undefined;
    const whoAmI = () => new Promise<{ user: typeof signedIn.user }>((done) => (answer = done));
    const client = fakeClient({ whoAmI } as Partial<ApiClient>);
    const { result, unmount } = renderHook(() => useSession(client));
    unmount();
    await act(async () => answer({ user: { id: 8, email: 'changed@example.test' } }));
    expect(result.current.auth.status).toBe('loading');
    expect(readSession()).toEqual(signedIn);
  });
});
