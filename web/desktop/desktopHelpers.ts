import { isDesktopShell, shellBridge } from './shellBridge';

/** The loopback port on which Skiff is looked for when nothing better is known. */
export const SKIFF_DEFAULT_PORT = 3847;

/** Skiff's supervisor state as the shell reports it; every key may be missing. */
export interface SkiffStatus {
  workspace_root?: string;
  http_port?: number | null;
  running?: boolean;
  last_error?: string | null;
}

/** The page's own view of Skiff's `/health` answer. */
export interface SkiffHealth {
  ok: boolean;
  workspaceRoot?: string;
}

function asStatus(value: unknown): SkiffStatus | null {
  return typeof value === 'object' && value !== null ? (value as SkiffStatus) : null;
}

async function callStatusCommand(command: 'get_skiff_status' | 'restart_skiff') {
  if (!isDesktopShell()) return null;
  try {
    return asStatus(await shellBridge().invoke(command));
  } catch {
    return null;
  }
}

/** The shell's Skiff status, or null outside the shell or on any failure. */
export function getSkiffStatus(): Promise<SkiffStatus | null> {
  return callStatusCommand('get_skiff_status');
}

/** Asks the shell to restart Skiff; the status after the attempt, or null. */
export function restartSkiff(): Promise<SkiffStatus | null> {
  return callStatusCommand('restart_skiff');
}

/** Probes Skiff's `/health` on the loopback address. Never rejects. */
export async function probeSkiffHealth(port: number = SKIFF_DEFAULT_PORT): Promise<SkiffHealth> {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/health`);
    if (!response.ok) return { ok: false };
    const body = (await response.json()) as unknown;
    if (typeof body !== 'object' || body === null) return { ok: false };
    const { ok, workspaceRoot } = body as { ok?: unknown; workspaceRoot?: unknown };
    const health: SkiffHealth = { ok: Boolean(ok) };
    if (workspaceRoot !== undefined) health.workspaceRoot = workspaceRoot as string;
    return health;
  } catch {
    return { ok: false };
  }
}

/** The workspace folder's path: from the shell's status, else from Skiff itself, else null. */
export async function findWorkspaceRoot(): Promise<string | null> {
  if (!isDesktopShell()) return null;
  const status = await getSkiffStatus();
  if (typeof status?.workspace_root === 'string' && status.workspace_root !== '') {
    return status.workspace_root;
  }
  const health = await probeSkiffHealth(SKIFF_DEFAULT_PORT);
  return typeof health.workspaceRoot === 'string' && health.workspaceRoot !== ''
    ? health.workspaceRoot
    : null;
}

/**
 * Opens a link outside the page: in the system's default handler inside the
 * shell (a refusal reaches the caller), in a new browsing context otherwise.
 */
export async function openExternal(url: string): Promise<void> {
  if (isDesktopShell()) {
    await shellBridge().invoke('open_url', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
