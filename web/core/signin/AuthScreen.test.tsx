import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ApiError } from '../api/ApiError';
import { AuthScreen } from './AuthScreen';
import { authFailureMessage, checkAuthInput } from './authForm';

function setup(overrides: Partial<Parameters<typeof AuthScreen>[0]> = {}) {
  const onLogin = vi.fn(() => Promise.resolve());
  const onSignup = vi.fn(() => Promise.resolve());
  const user = userEvent.setup();
  render(<AuthScreen onLogin={onLogin} onSignup={onSignup} {...overrides} />);
  return { user, onLogin, onSignup };
}

const emailField = () => screen.getByLabelText('Email');
const passwordField = () => screen.getByLabelText('Password');

describe('sign-in form checks', () => {
  it.each([
    ['login', '   ', 'whatever', 'Enter your email and password.'],
    ['login', 'a@b.c', '', 'Enter your email and password.'],
    ['login', 'a@b.c', 'short12', null],
    ['signup', 'a@b.c', 'short12', 'Password must be at least 8 characters.'],
    ['signup', 'a@b.c', 'long-enough', null],
  ] as const)('%s with %j / %j', (mode, email, password, message) => {
    expect(checkAuthInput(mode, email, password)).toBe(message);
  });

  it.each([
    ['login', new ApiError('Invalid email or password', 401), 'Invalid email or password'],
    ['login', new ApiError('', 500), 'Wrong email or password.'],
    ['signup', new ApiError('', 500), 'Could not create the account. Try again.'],
    [
      'login',
      new TypeError('Failed to fetch'),
      'Could not reach the Tidewell server. Check your internet connection and try again.',
    ],
    [
      'signup',
      new ApiError('Load failed', 0),
      'Could not reach the Tidewell server. Check your internet connection and try again.',
    ],
  ] as const)('%s failure %s', (mode, error, message) => {
    expect(authFailureMessage(mode, error)).toBe(message);
  });
});

describe('AuthScreen', () => {
  it('opens in sign-in mode with the email field focused and no back button unless asked', () => {
    setup();
    expect(screen.getByRole('dialog', { name: 'Welcome back' })).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Sign in' })).toHaveAttribute('aria-selected', 'true');
    expect(emailField()).toHaveFocus();
    expect(passwordField()).toHaveAttribute('autocomplete', 'current-password');
    expect(screen.queryByRole('button', { name: /Back to home/ })).not.toBeInTheDocument();
  });

  it('shows the back button when given one', async () => {
    const onBack = vi.fn();
    const { user } = setup({ onBack });
    await user.click(screen.getByRole('button', { name: /Back to home/ }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it('refuses an email of spaces without a request', async () => {
    const { user, onLogin } = setup();
    await user.type(emailField(), '   ');
    await user.type(passwordField(), 'secret123{Enter}');
    expect(screen.getByRole('alert')).toHaveTextContent('Enter your email and password.');
    expect(onLogin).not.toHaveBeenCalled();
  });

  it('sends a trimmed email and a 7-character password when signing in', async () => {
    const { user, onLogin } = setup();
    await user.type(emailField(), '  me@example.test ');
    await user.type(passwordField(), ' abc12 {Enter}');
    expect(onLogin).toHaveBeenCalledWith('me@example.test', ' abc12 ');
  });

  it('refuses a 7-character password when creating an account', async () => {
    const { user, onSignup } = setup();
    await user.click(screen.getByRole('tab', { name: 'Create account' }));
    expect(screen.getByRole('dialog', { name: 'Unlock your rhythm' })).toBeInTheDocument();
    expect(passwordField()).toHaveAttribute('placeholder', 'At least 8 characters');
    await user.type(emailField(), 'me@example.test');
    await user.type(passwordField(), 'abc1234{Enter}');
    expect(screen.getByRole('alert')).toHaveTextContent('Password must be at least 8 characters.');
    expect(onSignup).not.toHaveBeenCalled();
  });

  it("shows the Service's text on failure and keeps the form filled", async () => {
    const onLogin = vi.fn(() => Promise.reject(new ApiError('Invalid email or password', 401)));
    const { user } = setup({ onLogin });
    await user.type(emailField(), 'me@example.test');
    await user.type(passwordField(), 'wrong-password{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid email or password');
    expect(emailField()).toHaveValue('me@example.test');
    expect(emailField()).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeEnabled();
  });

  it('switching mode clears the error and keeps the typed email', async () => {
    const { user } = setup();
    await user.click(screen.getByRole('button', { name: 'Create an account' }));
    await user.type(emailField(), 'me@example.test{Enter}');
    expect(screen.getByRole('alert')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Sign in' })).toHaveAttribute('aria-selected', 'true');
    expect(emailField()).toHaveValue('me@example.test');
  });

  it('sends one request for two quick submits and shows progress meanwhile', async () => {
    let finish: () => void = () => undefined;
    const onSignup = vi.fn(() => new Promise<void>((done) => (finish = done)));
    const { user } = setup({ onSignup });
    await user.click(screen.getByRole('tab', { name: 'Create account' }));
    await user.type(emailField(), 'me@example.test');
    await user.type(passwordField(), 'long-enough');
    const form = passwordField().closest('form');
    act(() => {
      form?.requestSubmit();
      form?.requestSubmit();
    });
    expect(await screen.findByRole('button', { name: 'Creating account…' })).toBeDisabled();
    expect(emailField()).toBeDisabled();
    expect(onSignup).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    expect(await screen.findByRole('button', { name: 'Create account' })).toBeEnabled();
  });
});
