import { readServiceBaseUrl } from '../../desktop/shellBridge';
import type { OnboardingRecord } from '../week/types';
import type { PlannerPayload } from '../week/sync';
import { ApiError } from './ApiError';
import { clearSession, readSession, type Session, type User } from './session';

/** Options of one request: `auth` (send the token, default on), extra headers, any fetch fields. */
export interface ApiRequestOptions extends Omit<RequestInit, 'headers'> {
  auth?: boolean;
  headers?: Record<string, string>;
}

/** `GET /api/state`: the Service copy of the week and the onboarding record, each maybe absent. */
export interface StoredStateAnswer {
  state?: PlannerPayload | null;
  onboarding?: OnboardingRecord | null;
}

/** `PUT /api/state`: either part may be sent alone; the other stays as it was. */
export interface StateWrite {
  state?: { planner: unknown; templates: unknown };
  onboarding?: OnboardingRecord;
}

export interface ApiClientConfig {
  /** Prefixed to every path; empty means the page's own origin. */
  baseUrl: string;
  fetch?: typeof fetch;
  /** Where the session is stored; the page's local storage by default. */
  storage?: Storage | null;
  /** What expiring the session does when no handler is registered. */
  reloadPage?: () => void;
}

const AUTH_ANSWER_ERROR = 'Invalid auth response from server.';

function hasHeader(headers: Record<string, string>, name: string): boolean {
  const wanted = name.toLowerCase();
  return Object.keys(headers).some((key) => key.toLowerCase() === wanted);
}

function parseBody(text: string): unknown {
  if (text === '') return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

function errorText(body: unknown): string | null {
  if (typeof body !== 'object' || body === null || !('error' in body)) return null;
  const { error } = body as { error: unknown };
  if (error === null || error === undefined) return null;
  const text = String(error);
  return text === '' ? null : text;
}

/** Accepts only `{ token: non-empty text, user: { id: number, email: text } }`. */
export function validateAuthAnswer(body: unknown): Session {
  if (typeof body === 'object' && body !== null) {
    const { token, user } = body as { token?: unknown; user?: unknown };
    if (typeof token === 'string' && token !== '' && typeof user === 'object' && user !== null) {
      const { id, email } = user as { id?: unknown; email?: unknown };
      if (typeof id === 'number' && typeof email === 'string') {
        return { token, user: user as User };
      }
    }
  }
  throw new ApiError(AUTH_ANSWER_ERROR, 502);
}

/**
 * The front end's one way to the Service's JSON API: prefixes the base URL,
 * adds the JSON and bearer headers, turns every failure into `ApiError`, and
 * ends the session when an authenticated call is answered 401.
 */
export class ApiClient {
  readonly baseUrl: string;
  private readonly fetchImpl: typeof fetch;
  private readonly storage: Storage | null | undefined;
  private readonly reloadPage: () => void;
  private expiryHandler: (() => void) | null = null;

  constructor(config: ApiClientConfig) {
    this.baseUrl = config.baseUrl;
    this.fetchImpl = config.fetch ?? ((input, init) => globalThis.fetch(input, init));
    this.storage = config.storage;
    this.reloadPage = config.reloadPage ?? (() => window.location.reload());
  }

  /** Registers the one session-expiry callback; the returned function removes it. */
  onSessionExpired(handler: () => void): () => void {
    this.expiryHandler = handler;
    return () => {
      if (this.expiryHandler === handler) this.expiryHandler = null;
    };
  }

  /** Clears the stored session, then tells the registered handler (or reloads the page). */
  expireSession(): void {
    clearSession(this.storage);
    if (this.expiryHandler) this.expiryHandler();
    else this.reloadPage();
  }

  async request<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
    const { auth = true, headers: extraHeaders, ...init } = options;
    const headers: Record<string, string> = { ...extraHeaders };
    if (init.body !== undefined && init.body !== null && !hasHeader(headers, 'Content-Type')) {
      headers['Content-Type'] = 'application/json';
    }
    if (auth) {
      const session = readSession(this.storage);
      if (session) headers.Authorization = `Bearer ${session.token}`;
    }

    let response: Response;
    try {
      response = await this.fetchImpl(this.baseUrl + path, { ...init, headers });
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : '';
      throw new ApiError(message || 'Network request failed', 0);
    }

    if (response.status === 401 && auth) this.expireSession();

    let text = '';
    try {
      text = await response.text();
    } catch {
      text = '';
    }
    const body = parseBody(text);
    if (response.status < 200 || response.status > 299) {
      throw new ApiError(errorText(body) ?? `Server responded ${response.status}`, response.status);
    }
    return body as T;
  }

  async signup(email: string, password: string): Promise<Session> {
    return validateAuthAnswer(await this.postCredentials('/api/auth/signup', email, password));
  }

  async login(email: string, password: string): Promise<Session> {
    return validateAuthAnswer(await this.postCredentials('/api/auth/login', email, password));
  }

  whoAmI(): Promise<{ user: User }> {
    return this.request<{ user: User }>('/api/auth/me');
  }

  async readState(): Promise<StoredStateAnswer> {
    const body = await this.request<unknown>('/api/state');
    return typeof body === 'object' && body !== null ? (body as StoredStateAnswer) : {};
  }

  async writeState(write: StateWrite): Promise<void> {
    await this.request('/api/state', { method: 'PUT', body: JSON.stringify(write) });
  }

  /**
   * A `PUT /api/state` that outlives the page (page hide): sent only with a
   * stored token, never awaited, never expires the session, failures ignored.
   */
  writeStateKeepAlive(write: StateWrite): void {
    const session = readSession(this.storage);
    if (!session) return;
    try {
      this.fetchImpl(`${this.baseUrl}/api/state`, {
        method: 'PUT',
        keepalive: true,
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${session.token}` },
        body: JSON.stringify(write),
      }).catch(() => undefined);
    } catch {
      // The page is going away; there is nobody left to tell.
    }
  }

  private postCredentials(path: string, email: string, password: string): Promise<unknown> {
    return this.request(path, {
      method: 'POST',
      auth: false,
      body: JSON.stringify({ email, password }),
    });
  }
}

/** The page's client, bound to the Service base URL fixed at start. */
export const apiClient = new ApiClient({ baseUrl: readServiceBaseUrl() });

/** A call to the Service through the page's client. */
export function apiRequest<T = unknown>(path: string, options?: ApiRequestOptions): Promise<T> {
  return apiClient.request<T>(path, options);
}
