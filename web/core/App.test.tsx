import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App } from './App';
import { ApiClient } from './api/ApiClient';
import { STORAGE_KEYS } from './storage';

vi.mock('../onboarding/Onboarding', () => ({
  default: ({ onComplete }: { onComplete(record: object): void }) => (
    <button
      type="button"
      onClick={() =>
        onComplete({
          identity: 'structured',
          habits: ['reading'],
          customHabits: [],
          completedAt: 1,
        })
      }
    >
      Finish onboarding
    </button>
  ),
}));

vi.mock('../board/Board', () => ({
  default: ({
    userId,
    userEmail,
    onLogout,
  }: {
    userId: number;
    userEmail: string;
    onLogout(): void;
  }) => (
    <div>
      <p>{`Board of ${userEmail} (#${userId})`}</p>
      <button type="button" onClick={onLogout}>
        Log out
      </button>
    </div>
  ),
}));

/** A small in-memory Service behind the real client; `down` makes every call fail to connect. */
function fakeService() {
  const service = {
    down: false,
    stateWritesFail: false,
    stored: { state: null as unknown, onboarding: null as unknown },
    writes: [] as unknown[],
  };
  const json = (status: number, body: unknown) =>
    Promise.resolve(new Response(JSON.stringify(body), { status }));
  const fetch = (url: RequestInfo | URL, init?: RequestInit) => {
    if (service.down) return Promise.reject(new TypeError('Failed to fetch'));
    const path = String(url);
    const method = init?.method ?? 'GET';
    if (path === '/api/auth/signup' || path === '/api/auth/login') {
      const { email } = JSON.parse(String(init?.body)) as { email: string };
      return json(200, { token: 'tok', user: { id: 41, email } });
    }
    if (path === '/api/auth/me') return json(200, { user: { id: 41, email: 'me@example.test' } });
    if (path === '/api/state' && method === 'GET') return json(200, service.stored);
    if (path === '/api/state' && method === 'PUT') {
      service.writes.push(JSON.parse(String(init?.body)));
      return service.stateWritesFail ? json(503, { error: 'busy' }) : json(200, {});
    }
    return json(404, { error: 'not found' });
  };
  return { service, client: new ApiClient({ baseUrl: '', fetch, reloadPage: () => undefined }) };
}

type TestWindow = Window & { __TW_UI_READY__?: boolean; __TIDEWELL_SHELL__?: unknown };

afterEach(() => {
  delete (window as TestWindow).__TIDEWELL_SHELL__;
  delete (window as TestWindow).__TW_UI_READY__;
  window.history.replaceState(null, '', '/');
});

async function signUpThroughScreen(user: ReturnType<typeof userEvent.setup>) {
  await user.click(screen.getByRole('tab', { name: 'Create account' }));
  await user.type(screen.getByLabelText('Email'), 'me@example.test');
  await user.type(screen.getByLabelText('Password'), 'long-enough{Enter}');
}

describe('App root', () => {
  it('marks the UI ready and removes the boot hint once mounted', () => {
    const hint = document.createElement('div');
    hint.id = 'tw-boot-hint';
    document.body.appendChild(hint);
    render(<App initialView="auth" client={fakeService().client} />);
    expect((window as TestWindow).__TW_UI_READY__).toBe(true);
    expect(document.getElementById('tw-boot-hint')).toBeNull();
  });

  it('inside the shell shows the sign-in screen without a back button', () => {
    (window as TestWindow).__TIDEWELL_SHELL__ = { invoke: () => Promise.resolve(null) };
    render(<App initialView="auth" client={fakeService().client} />);
    expect(screen.getByRole('dialog', { name: 'Welcome back' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Back to home/ })).not.toBeInTheDocument();
  });

  it('in a browser moves between the public page and sign-in, replacing the history entry', async () => {
    window.history.replaceState(null, '', '/?ref=x');
    const scrollTo = vi.spyOn(window, 'scrollTo').mockImplementation(() => undefined);
    const user = userEvent.setup();
    render(<App initialView="landing" client={fakeService().client} />);
    await user.click(await screen.findByRole('button', { name: 'Sign in' }));
    expect(window.location.hash).toBe('#login');
    expect(screen.getByRole('dialog', { name: 'Welcome back' })).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: /Back to home/ }));
    expect(window.location.hash).toBe('');
    expect(window.location.search).toBe('?ref=x');
    expect(scrollTo).toHaveBeenCalledWith(0, 0);
    expect(await screen.findByRole('button', { name: 'Sign in' })).toBeInTheDocument();

    act(() => {
      window.history.replaceState(null, '', '/#auth');
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    expect(screen.getByRole('dialog', { name: 'Welcome back' })).toBeInTheDocument();
  });

  it('signs up into onboarding, and finishing it shows the board at once even when the Service fails', async () => {
    const { service, client } = fakeService();
    service.stateWritesFail = true;
    const user = userEvent.setup();
    render(<App initialView="auth" client={client} />);
    await signUpThroughScreen(user);

    await user.click(await screen.findByRole('button', { name: 'Finish onboarding' }));
    expect(await screen.findByText('Board of me@example.test (#41)')).toBeInTheDocument();
    const week = JSON.parse(localStorage.getItem(STORAGE_KEYS.week) ?? '{}') as {
      cards?: unknown[];
    };
    expect(week.cards).toHaveLength(1);
    expect(service.writes).toContainEqual(
      expect.objectContaining({ onboarding: expect.objectContaining({ completed: true }) }),
    );

    await user.click(screen.getByRole('button', { name: 'Log out' }));
    expect(screen.getByRole('dialog', { name: 'Welcome back' })).toBeInTheDocument();
    expect(localStorage.getItem(STORAGE_KEYS.week)).toBeNull();
  });

  it('goes straight to the board when the Service holds a finished onboarding record', async () => {
    const { service, client } = fakeService();
    service.stored.onboarding = {
      identity: 'structured',
      habits: [],
      customHabits: [],
      completed: true,
    };
    const user = userEvent.setup();
    render(<App initialView="auth" client={client} />);
    await signUpThroughScreen(user);
    expect(await screen.findByText('Board of me@example.test (#41)')).toBeInTheDocument();
  });

  it('returns to the sign-in screen when an authenticated call is answered 401', async () => {
    const { client } = fakeService();
    const user = userEvent.setup();
    render(<App initialView="auth" client={client} />);
    await signUpThroughScreen(user);
    await screen.findByRole('button', { name: 'Finish onboarding' });
    await act(async () => client.expireSession());
    expect(screen.getByRole('dialog', { name: 'Welcome back' })).toBeInTheDocument();
  });
});
