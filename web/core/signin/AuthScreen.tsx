import { ArrowLeft, ArrowRight, LoaderCircle, Lock, Mail, Sparkles } from 'lucide-react';
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import '../../styles/signin.css';
import { authFailureMessage, checkAuthInput, type AuthMode } from './authForm';

export interface AuthScreenProps {
  onLogin(email: string, password: string): Promise<void>;
  onSignup(email: string, password: string): Promise<void>;
  /** Back to the landing page; given only in the browser. */
  onBack?: () => void;
}

const COPY: Record<
  AuthMode,
  { title: string; subtitle: string; submit: string; busy: string; switchPrompt: string }
> = {
  login: {
    title: 'Welcome back',
    subtitle: 'Sign in with your email — your whole week is synced and ready.',
    submit: 'Sign in',
    busy: 'Signing in…',
    switchPrompt: 'New here?',
  },
  signup: {
    title: 'Unlock your rhythm',
    subtitle: 'Create an account and sync your days across every device.',
    submit: 'Create account',
    busy: 'Creating account…',
    switchPrompt: 'Already have an account?',
  },
};

/** Sign in or create an account; one form, two modes. */
export function AuthScreen({ onLogin, onSignup, onBack }: AuthScreenProps) {
  const [mode, setMode] = useState<AuthMode>('login');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inFlight = useRef(false);
  const emailRef = useRef<HTMLInputElement>(null);
  const titleId = useId();
  const copy = COPY[mode];

  useEffect(() => emailRef.current?.focus(), []);

  const switchMode = (next: AuthMode) => {
    setMode(next);
    setError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (inFlight.current) return;
    const trimmed = email.trim();
    const problem = checkAuthInput(mode, trimmed, password);
    if (problem) {
      setError(problem);
      return;
    }
    inFlight.current = true;
    setError(null);
    setSubmitting(true);
    try {
      await (mode === 'login' ? onLogin : onSignup)(trimmed, password);
    } catch (failure) {
      setError(authFailureMessage(mode, failure));
    } finally {
      inFlight.current = false;
      setSubmitting(false);
    }
  };

  return (
    <div className="auth-gate">
      {onBack && (
        <button type="button" className="auth-gate__back auth-gate__back--fixed" onClick={onBack}>
          <ArrowLeft size={16} aria-hidden="true" />
          Back to home
        </button>
      )}
      <div className="auth-gate__aurora" aria-hidden="true">
        <span className="auth-gate__aurora-layer auth-gate__aurora-layer--one" />
        <span className="auth-gate__aurora-layer auth-gate__aurora-layer--two" />
      </div>

      <div className="auth-gate__brand">
        <div className="auth-gate__eyebrow">
          <Sparkles size={14} aria-hidden="true" />
          apex operating system
        </div>
        <h1 className="auth-gate__wordmark">Tidewell</h1>
        <p className="auth-gate__tagline">Your weekly rhythm. Synced across every device.</p>
      </div>

      <section className="auth-gate__card" role="dialog" aria-labelledby={titleId}>
        <div className="auth-gate__tabs" role="tablist">
          {(['login', 'signup'] as const).map((tab) => (
            <button
              key={tab}
              type="button"
              role="tab"
              aria-selected={mode === tab}
              className={`auth-gate__tab${mode === tab ? ' auth-gate__tab--active' : ''}`}
              onClick={() => switchMode(tab)}
            >
              {tab === 'login' ? 'Sign in' : 'Create account'}
            </button>
          ))}
        </div>

        <h2 id={titleId} className="auth-gate__title">
          {copy.title}
        </h2>
        <p className="auth-gate__subtitle">{copy.subtitle}</p>

        <form className="auth-gate__form" noValidate onSubmit={submit}>
          <label className="auth-gate__field">
            <span className="auth-gate__label">Email</span>
            <span className="auth-gate__input-wrap">
              <Mail className="auth-gate__input-icon" size={16} aria-hidden="true" />
              <input
                ref={emailRef}
                className="auth-gate__input"
                type="email"
                name="email"
                inputMode="email"
                autoComplete="email"
                placeholder="you@example.com"
                value={email}
                disabled={submitting}
                onChange={(event) => setEmail(event.target.value)}
              />
            </span>
          </label>
          <label className="auth-gate__field">
            <span className="auth-gate__label">Password</span>
            <span className="auth-gate__input-wrap">
              <Lock className="auth-gate__input-icon" size={16} aria-hidden="true" />
              <input
                className="auth-gate__input"
                type="password"
                name="password"
                autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
                placeholder={mode === 'login' ? '••••••••' : 'At least 8 characters'}
                value={password}
                disabled={submitting}
                onChange={(event) => setPassword(event.target.value)}
              />
            </span>
          </label>

          {error && (
            <div className="auth-gate__error" role="alert">
              {error}
            </div>
          )}

          <button type="submit" className="auth-gate__submit" disabled={submitting}>
            {submitting ? (
              <>
                <LoaderCircle className="auth-gate__spinner" size={16} aria-hidden="true" />
                {copy.busy}
              </>
            ) : (
              <>
                {copy.submit}
                <ArrowRight size={16} aria-hidden="true" />
              </>
            )}
          </button>
        </form>

        <p className="auth-gate__switch">
          {copy.switchPrompt}{' '}
          <button
            type="button"
            className="auth-gate__link"
            onClick={() => switchMode(mode === 'login' ? 'signup' : 'login')}
          >
            {mode === 'login' ? 'Create an account' : 'Sign in'}
          </button>
        </p>
      </section>

      <p className="auth-gate__fineprint">
        Your data is stored encrypted on our servers. No tracking. No reselling.
      </p>
    </div>
  );
}
