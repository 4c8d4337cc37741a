/** Every failed Service call: the message to show and the HTTP status (0 when no answer came). */
export class ApiError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

const UNREACHABLE_MESSAGES = new Set(['Load failed', 'Failed to fetch']);

/** True when the failure means the Service could not be reached at all. */
export function isNetworkFailure(error: unknown): boolean {
  if (error instanceof ApiError && error.status === 0) return true;
  return error instanceof Error && UNREACHABLE_MESSAGES.has(error.message);
}

/** The engine's wording for "no connection", which views replace with their own text. */
export function isUnreachableMessage(message: string): boolean {
  return UNREACHABLE_MESSAGES.has(message);
}
