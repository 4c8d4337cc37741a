import { Sparkles } from 'lucide-react';
import '../../styles/signin.css';

/** The full-window placeholder while the session or the week loads. */
export function LoadingSplash() {
  return (
    <div className="auth-splash" role="status" aria-live="polite">
      <div className="auth-splash__ring" aria-hidden="true">
        <span className="auth-splash__track" />
        <span className="auth-splash__arc" />
        <span className="auth-splash__core" />
        <Sparkles className="auth-splash__icon" size={26} strokeWidth={1.75} />
      </div>
      <div className="auth-splash__brand">Tidewell</div>
      <div className="auth-splash__hint">Loading your rhythm…</div>
    </div>
  );
}
