/**
 * The page's side of the desktop shell's command bridge.
 *
 * The shell injects one global object into every page of its own origin
 * (`__TIDEWELL_SHELL__`, also accepted as `__TIDEWELL_DESKTOP__`). Its
 * presence is what marks a page as running inside the shell.
 */

/** The object the shell installs on the window. */
export interface ShellGlobal {
  version?: string;
  serviceBaseUrl?: string;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen?(event: string, handler: (payload: unknown) => void): () => void;
}

/** What the page uses: call a named command with JSON arguments, listen to events. */
export interface ShellBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

type ShellWindow = Window & {
  __TIDEWELL_SHELL__?: unknown;
  __TIDEWELL_DESKTOP__?: unknown;
};

function currentWindow(): ShellWindow | undefined {
  return typeof window === 'undefined' ? undefined : (window as ShellWindow);
}

function shellGlobal(win: ShellWindow | undefined): unknown {
  if (!win) return undefined;
  return win.__TIDEWELL_SHELL__ ?? win.__TIDEWELL_DESKTOP__;
}

/** True when the page runs inside the desktop shell. Read anew on every call. */
export function isDesktopShell(win: ShellWindow | undefined = currentWindow()): boolean {
  const shell = shellGlobal(win);
  return typeof shell === 'object' && shell !== null;
}

function isShellGlobal(value: unknown): value is ShellGlobal {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { invoke?: unknown }).invoke === 'function'
  );
}

let bridge: ShellBridge | null = null;

/**
 * The bridge, set up on first use. Throws outside the shell or when the
 * shell's object cannot carry commands; callers decide what a failure means.
 */
export function shellBridge(): ShellBridge {
  if (bridge) return bridge;
  const shell = shellGlobal(currentWindow());
  if (!isShellGlobal(shell)) throw new Error('Desktop shell bridge is not available');
  bridge = {
    invoke: <T>(command: string, args?: Record<string, unknown>) =>
      shell.invoke(command, args ?? {}) as Promise<T>,
    listen: (event, handler) => (shell.listen ? shell.listen(event, handler) : () => undefined),
  };
  return bridge;
}

/** Forgets the bridge set up so far (tests swap the window's global). */
export function resetShellBridgeForTests(): void {
  bridge = null;
}

/**
 * The Service base URL the page talks to: inside the shell, the shell's own
 * build setting (without a trailing slash); in a browser, empty, so paths
 * resolve against the page's origin.
 */
export function readServiceBaseUrl(win: ShellWindow | undefined = currentWindow()): string {
  const shell = shellGlobal(win);
  if (typeof shell !== 'object' || shell === null) return '';
  const url = (shell as { serviceBaseUrl?: unknown }).serviceBaseUrl;
  return typeof url === 'string' ? url.replace(/\/+$/, '') : '';
}
