import { Component, type ErrorInfo, type ReactNode } from 'react';

/** The text form of whatever was thrown while drawing. */
export function crashDetails(error: unknown): string {
  if (error === null || error === undefined) return 'Unknown error';
  if (error instanceof Error) return error.stack || error.message || String(error);
  if (typeof error === 'object') {
    const { stack, message } = error as { stack?: unknown; message?: unknown };
    if (typeof stack === 'string' && stack) return stack;
    if (typeof message === 'string' && message) return message;
  }
  return String(error);
}

export function CrashScreen({ error }: { error: unknown }) {
  return (
    <div className="crash-screen" role="alert">
      <div className="crash-screen__eyebrow">Tidewell desktop</div>
      <h1 className="crash-screen__title">Something went wrong</h1>
      <p className="crash-screen__text">
        The app hit an unexpected error. Try quitting and reopening Tidewell. If this keeps
        happening, sign out from the web app and reinstall the desktop build.
      </p>
      <pre className="crash-screen__details">{crashDetails(error)}</pre>
      <button
        type="button"
        className="crash-screen__reload"
        onClick={() => window.location.reload()}
      >
        Reload app
      </button>
    </div>
  );
}

interface CrashBoundaryState {
  failed: boolean;
  error: unknown;
}

/** Shows the crash screen in place of the whole app when drawing any part of it fails. */
export class CrashBoundary extends Component<{ children: ReactNode }, CrashBoundaryState> {
  override state: CrashBoundaryState = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): CrashBoundaryState {
    return { failed: true, error };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[Tidewell] render crash', error, info.componentStack);
  }

  override render() {
    return this.state.failed ? <CrashScreen error={this.state.error} /> : this.props.children;
  }
}
