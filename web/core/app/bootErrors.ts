/**
 * Uncaught errors and unhandled rejections anywhere in the page: each is
 * recorded in `__TW_BOOT_ERRORS__` (the last 8), logged, and the first one is
 * shown in a "Startup error" overlay built from plain DOM, so it shows even
 * when the UI layer itself is what failed.
 */

export interface BootErrorEntry {
  kind: 'error' | 'rejection';
  message: string;
  at: number;
}

type BootWindow = Window & { __TW_BOOT_ERRORS__?: BootErrorEntry[] };

export const BOOT_ERROR_LIMIT = 8;
export const BOOT_ERROR_OVERLAY_ID = 'tw-boot-error';

function stackOrMessage(value: unknown): string | null {
  if (typeof value !== 'object' || value === null) return null;
  const { stack, message } = value as { stack?: unknown; message?: unknown };
  if (typeof stack === 'string' && stack !== '') return stack;
  if (typeof message === 'string' && message !== '') return message;
  return null;
}

/** The text shown for a window `error` event. */
export function errorEventMessage(event: Pick<ErrorEvent, 'error' | 'message'>): string {
  return stackOrMessage(event.error) ?? (event.message || 'Unknown script error');
}

/** The text shown for an unhandled promise rejection. */
export function rejectionMessage(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  return stackOrMessage(reason) ?? 'Unhandled promise rejection';
}

const PANEL_STYLE =
  'position:fixed;inset:0;z-index:100000;display:flex;flex-direction:column;gap:12px;' +
  'align-items:flex-start;justify-content:center;overflow:auto;' +
  'padding:32px max(32px, calc(50vw - 380px));' +
  'background:#08080a;color:#f4f4f5;font-family:Inter,system-ui,sans-serif';

function showOverlay(doc: Document, message: string): void {
  if (doc.getElementById(BOOT_ERROR_OVERLAY_ID) || !doc.body) return;
  const overlay = doc.createElement('div');
  overlay.id = BOOT_ERROR_OVERLAY_ID;
  overlay.setAttribute('role', 'alert');
  overlay.style.cssText = PANEL_STYLE;

  const eyebrow = doc.createElement('div');
  eyebrow.textContent = 'Tidewell desktop';
  eyebrow.style.cssText =
    'font-size:12px;letter-spacing:0.12em;text-transform:uppercase;color:#a1a1aa';
  const heading = doc.createElement('h1');
  heading.textContent = 'Startup error';
  heading.style.cssText = 'margin:0;font-size:22px;font-weight:700';
  const details = doc.createElement('pre');
  details.textContent = message;
  details.style.cssText =
    'margin:0;max-width:100%;white-space:pre-wrap;word-break:break-word;font-size:12px;' +
    'padding:12px;border:1px solid #2a2a30;border-radius:8px;background:#0d0d10';
  const reload = doc.createElement('button');
  reload.type = 'button';
  reload.textContent = 'Reload';
  reload.style.cssText =
    'padding:8px 16px;border-radius:8px;border:1px solid #2a2a30;background:#141418;' +
    'color:#f4f4f5;font:inherit;cursor:pointer';
  reload.addEventListener('click', () => doc.defaultView?.location.reload());

  overlay.append(eyebrow, heading, details, reload);
  doc.body.appendChild(overlay);
}

function record(win: BootWindow, kind: BootErrorEntry['kind'], message: string): void {
  const list = Array.isArray(win.__TW_BOOT_ERRORS__) ? win.__TW_BOOT_ERRORS__ : [];
  list.push({ kind, message, at: Date.now() });
  win.__TW_BOOT_ERRORS__ = list.slice(-BOOT_ERROR_LIMIT);
  console.error(
    kind === 'error' ? '[Tidewell] window.error' : '[Tidewell] unhandledrejection',
    message,
  );
  showOverlay(win.document, message);
}

/** Installs the two handlers; returns a function that removes them. */
export function installBootErrorHandlers(win: Window = window): () => void {
  const bootWin = win as BootWindow;
  const onError = (event: ErrorEvent) => record(bootWin, 'error', errorEventMessage(event));
  const onRejection = (event: PromiseRejectionEvent) =>
    record(bootWin, 'rejection', rejectionMessage(event.reason));
  win.addEventListener('error', onError);
  win.addEventListener('unhandledrejection', onRejection);
  return () => {
    win.removeEventListener('error', onError);
    win.removeEventListener('unhandledrejection', onRejection);
  };
}
