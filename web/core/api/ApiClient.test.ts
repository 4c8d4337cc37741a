import { STORAGE_KEYS } from '../storage';
import { ApiClient, validateAuthAnswer } from './ApiClient';
import { ApiError } from './ApiError';
import { createWeekSyncApi } from './weekSyncApi';
import type { PlannerPayload } from '../week/sync';

type FetchCall = { url: string; init: RequestInit & { headers: Record<string, string> } };

function answer(status: number, body: string | null) {
  return () => Promise.resolve(new Response(body, { status }));
}

function clientWith(respond: () => Promise<Response>) {
  const calls: FetchCall[] = [];
  const reloadPage = vi.fn();
  const fetch = vi.fn((url: RequestInfo | URL, init?: RequestInit) => {
    calls.push({ url: String(url), init: init as FetchCall['init'] });
    return respond();
  });
  const client = new ApiClient({ baseUrl: 'https://svc.test', fetch, reloadPage });
  return { client, calls, reloadPage, fetch };
}

function storeSession(token = 'tok-1') {
  localStorage.setItem(
    STORAGE_KEYS.auth,
    JSON.stringify({ token, user: { id: 7, email: 'a@b.c' } }),
  );
}

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  try {
    await promise;
  } catch (error) {
    expect(error).toBeInstanceOf(ApiError);
    return error as ApiError;
  }
  throw new Error('expected the request to fail');
}

describe('ApiClient.request answers', () => {
  it.each([
    ['204 with no body', answer(204, null), null],
    ['200 with JSON', answer(200, '{"a":1}'), { a: 1 }],
    ['200 with plain text', answer(200, 'hello'), 'hello'],
  ])('%s', async (_name, respond, expected) => {
    const { client } = clientWith(respond);
    await expect(client.request('/api/x')).resolves.toEqual(expected);
  });

  it.each([
    [
      'error with an error field',
      answer(409, '{"error":"Email already registered"}'),
      'Email already registered',
      409,
    ],
    ['error with an empty error field', answer(400, '{"error":""}'), 'Server responded 400', 400],
    ['error without an error field', answer(503, '{"detail":"x"}'), 'Server responded 503', 503],
    [
      'error with a non-JSON body',
      answer(502, '<html>bad gateway</html>'),
      'Server responded 502',
      502,
    ],
    [
      'network failure with a message',
      () => Promise.reject(new TypeError('Failed to fetch')),
      'Failed to fetch',
      0,
    ],
    [
      'network failure without a message',
      () => Promise.reject(new TypeError('')),
      'Network request failed',
      0,
    ],
  ])('%s', async (_name, respond, message, status) => {
    const { client } = clientWith(respond);
    const error = await failure(client.request('/api/x'));
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
  });
});

describe('ApiClient.request headers', () => {
  it('prefixes the base URL, sends JSON and the stored bearer token', async () => {
    storeSession('tok-9');
    const { client, calls } = clientWith(answer(200, '{}'));
    await client.request('/api/state', { method: 'PUT', body: '{}' });
    expect(calls[0]?.url).toBe('https://svc.test/api/state');
    expect(calls[0]?.init.headers).toEqual({
      'Content-Type': 'application/json',
      Authorization: 'Bearer tok-9',
    });
  });

  it('keeps an explicit Content-Type and sends no token with auth off', async () => {
    storeSession();
    const { client, calls } = clientWith(answer(200, '{}'));
    await client.request('/api/x', {
      method: 'POST',
      auth: false,
      body: 'a=1',
      headers: { 'content-type': 'text/plain' },
    });
    expect(calls[0]?.init.headers).toEqual({ 'content-type': 'text/plain' });
  });

  it('adds no Content-Type without a body', async () => {
    const { client, calls } = clientWith(answer(200, '{}'));
    await client.request('/api/x');
    expect(calls[0]?.init.headers).toEqual({});
  });
});

describe('ApiClient session expiry on 401', () => {
  it('expires the session for an authenticated call, then raises the error', async () => {
    storeSession();
    const { client } = clientWith(answer(401, '{"error":"Session expired"}'));
    const handler = vi.fn();
    client.onSessionExpired(handler);
    const error = await failure(client.request('/api/auth/me'));
    expect(error).toMatchObject({ message: 'Session expired', status: 401 });
    expect(handler).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(STORAGE_KEYS.auth)).toBeNull();
  });

  it('reloads the page when no handler is registered', async () => {
    storeSession();
    const { client, reloadPage } = clientWith(answer(401, ''));
    const remove = client.onSessionExpired(() => undefined);
    remove();
    await failure(client.request('/api/state'));
    expect(reloadPage).toHaveBeenCalledTimes(1);
  });

  it('leaves the session alone for a 401 to the sign-in call itself', async () => {
    storeSession();
    const { client, reloadPage } = clientWith(answer(401, '{"error":"Invalid email or password"}'));
    const handler = vi.fn();
    client.onSessionExpired(handler);
    const error = await failure(client.login('a@b.c', 'wrong-password'));
    expect(error).toMatchObject({ message: 'Invalid email or password', status: 401 });
    expect(handler).not.toHaveBeenCalled();
    expect(reloadPage).not.toHaveBeenCalled();
    expect(localStorage.getItem(STORAGE_KEYS.auth)).not.toBeNull();
  });
});

describe('validateAuthAnswer', () => {
  const user = { id: 3, email: 'x@y.z', plan: 'pro' };
  it('accepts a token and a user, keeping extra user fields', () => {
    expect(validateAuthAnswer({ token: 't', user })).toEqual({ token: 't', user });
  });

  it.each([
    ['null', null],
    ['a string', 'ok'],
    ['no token', { user }],
    ['an empty token', { token: '', user }],
    ['a numeric token', { token: 5, user }],
    ['no user', { token: 't' }],
    ['a user id as text', { token: 't', user: { id: '3', email: 'x@y.z' } }],
    ['a user without email', { token: 't', user: { id: 3 } }],
  ])('rejects %s with status 502', (_name, body) => {
    expect(() => validateAuthAnswer(body)).toThrow(
      expect.objectContaining({ message: 'Invalid auth response from server.', status: 502 }),
    );
  });
});

describe('week sync through the client', () => {
  const payload = { planner: { updatedAt: 5 }, templates: [] } as unknown as PlannerPayload;

  it('putState sends the payload under state and rejects on failure', async () => {
    storeSession();
    const { client, calls } = clientWith(answer(500, '{"error":"disk full"}'));
    await expect(createWeekSyncApi(client).putState(payload)).rejects.toMatchObject({
      message: 'disk full',
    });
    expect(calls[0]?.init.method).toBe('PUT');
    expect(JSON.parse(String(calls[0]?.init.body))).toEqual({ state: payload });
  });

  it('the keep-alive write carries the token and the keep-alive flag, and never expires the session', async () => {
    storeSession('tok-k');
    const { client, calls } = clientWith(answer(401, ''));
    const handler = vi.fn();
    client.onSessionExpired(handler);
    createWeekSyncApi(client).putStateKeepAlive(payload);
    await Promise.resolve();
    expect(calls[0]?.url).toBe('https://svc.test/api/state');
    expect(calls[0]?.init).toMatchObject({
      method: 'PUT',
      keepalive: true,
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok-k' },
    });
    expect(handler).not.toHaveBeenCalled();
  });

  it('the keep-alive write sends nothing without a stored session and swallows failures', async () => {
    const none = clientWith(answer(200, ''));
    none.client.writeStateKeepAlive({ state: payload });
    expect(none.fetch).not.toHaveBeenCalled();

    storeSession();
    const failing = clientWith(() => Promise.reject(new TypeError('Failed to fetch')));
    expect(() => failing.client.writeStateKeepAlive({ state: payload })).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});
