import { isUnreachableMessage } from '../api/ApiError';

export type AuthMode = 'login' | 'signup';

export const MIN_PASSWORD_LENGTH = 8;

export const UNREACHABLE_TEXT =
  'Could not reach the Tidewell server. Check your internet connection and try again.';

const FALLBACK_TEXT: Record<AuthMode, string> = {
  login: 'Wrong email or password.',
  signup: 'Could not create the account. Try again.',
};

/** The form's own check before any request: the error to show, or null to go on. */
export function checkAuthInput(mode: AuthMode, email: string, password: string): string | null {
  if (email.trim() === '' || password === '') return 'Enter your email and password.';
  if (mode === 'signup' && password.length < MIN_PASSWORD_LENGTH) {
    return 'Password must be at least 8 characters.';
  }
  return null;
}

/** The line shown for a failed sign-in or sign-up: the Service's own text where there is one. */
export function authFailureMessage(mode: AuthMode, error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  if (isUnreachableMessage(message)) return UNREACHABLE_TEXT;
  return message || FALLBACK_TEXT[mode];
}
