import type { AuthState } from '../api/sessionLogic';
import { firstView, replaceWithLoginRoute, replaceWithoutHash, viewForHash } from './routing';
import type { OnboardingRecord } from '../week/types';
import { chooseScreen, type ScreenInputs } from './screens';

describe('first view and hash routes', () => {
  it.each([
    ['', 'landing'],
    ['#', 'landing'],
    ['#login', 'auth'],
    ['#signup', 'auth'],
    ['#auth', 'auth'],
    ['#pricing', 'landing'],
    ['#Login', 'landing'],
  ])('hash %j shows %s', (hash, view) => {
    expect(viewForHash(hash)).toBe(view);
    expect(firstView({ desktop: false, hash })).toBe(view);
  });

  it('the desktop shell always opens on sign-in, without consuming a waiting click', () => {
    const consume = vi.fn(() => false);
    expect(firstView({ desktop: true, consumeAuthIntent: consume, hash: '' })).toBe('auth');
    expect(consume).not.toHaveBeenCalled();
  });

  it('a sign-in click made before the app ran opens sign-in', () => {
    expect(firstView({ desktop: false, consumeAuthIntent: () => true, hash: '' })).toBe('auth');
    expect(firstView({ desktop: false, consumeAuthIntent: () => false, hash: '' })).toBe('landing');
  });

  it('route changes replace the history entry and keep path and query', () => {
    window.history.replaceState(null, '', '/app?ref=mail');
    const before = window.history.length;
    replaceWithLoginRoute(window);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe(
      '/app?ref=mail#login',
    );
    replaceWithoutHash(window);
    expect(window.location.href.endsWith('/app?ref=mail')).toBe(true);
    expect(window.history.length).toBe(before);
  });
});

describe('chooseScreen', () => {
  const user = { id: 4, email: 'a@b.c' };
  const authed: AuthState = { status: 'authed', user, token: 't' };
  const guest: AuthState = { status: 'guest', user: null, token: null };
  const ready = { kind: 'ready', userId: 4 } as const;
  const base: ScreenInputs = {
    auth: authed,
    desktop: false,
    view: 'landing',
    sync: ready,
    onboarding: null,
  };
  const done: OnboardingRecord = {
    identity: 'structured',
    habits: [],
    customHabits: [],
    completed: true,
  };

  it.each<[string, Partial<ScreenInputs>, string]>([
    ['loading session', { auth: { status: 'loading', user, token: 't' } }, 'splash'],
    ['guest in the browser on landing', { auth: guest }, 'landing'],
    ['guest in the browser on auth', { auth: guest, view: 'auth' }, 'auth'],
    ['guest in the shell', { auth: guest, desktop: true }, 'auth'],
    ['authed without a user', { auth: { status: 'authed', user: null, token: 't' } }, 'landing'],
    ['authed while syncing', { sync: { kind: 'syncing' } }, 'splash'],
    ['authed, sync ready for someone else', { sync: { kind: 'ready', userId: 5 } }, 'splash'],
    ['authed, no record', {}, 'onboarding'],
    ['authed, unfinished record', { onboarding: { ...done, completed: false } }, 'onboarding'],
    ['authed, finished record', { onboarding: done }, 'board'],
    [
      'authed, finished by completedAt only',
      { onboarding: { identity: 'structured', habits: [], customHabits: [], completedAt: 1 } },
      'board',
    ],
  ])('%s', (_name, change, screen) => {
    expect(chooseScreen({ ...base, ...change })).toBe(screen);
  });
});
