import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

export const REPO_ROOT = resolve(import.meta.dirname, '..');
export const SERVER_BINARY =
  process.env.TW_SERVER_BIN ?? join(REPO_ROOT, 'build/server/tidewell-server');
export const WEB_ROOT = join(REPO_ROOT, 'web/dist');

const READY_LINE = /^listening on (http:\/\/127\.0\.0\.1:\d+)\s*$/;
const START_TIMEOUT_MS = 20_000;
const STOP_TIMEOUT_MS = 5_000;

/** One running Service on an ephemeral loopback port with its own data folder. */
export interface RunningService {
  baseURL: string;
  stop(): Promise<void>;
}

function waitForExit(child: ChildProcess, ms: number): Promise<boolean> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(true);
  return new Promise((done) => {
    const timer = setTimeout(() => done(false), ms);
    child.once('exit', () => {
      clearTimeout(timer);
      done(true);
    });
  });
}

/** Starts the real Service and resolves once it prints the address it listens on. */
export async function startService(): Promise<RunningService> {
  if (!existsSync(SERVER_BINARY)) throw new Error(`Service binary missing: ${SERVER_BINARY}`);
  if (!existsSync(join(WEB_ROOT, 'index.html'))) throw new Error(`web build missing: ${WEB_ROOT}`);
  const dataDir = await mkdtemp(join(tmpdir(), 'tw-e2e-'));
  const child = spawn(
    SERVER_BINARY,
    ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--web-root', WEB_ROOT],
    {
      stdio: ['ignore', 'pipe', 'pipe'],
      // Every test signs up from the same loopback address.
      env: { ...process.env, TIDEWELL_ATTEMPTS_PER_ADDRESS: '100000' },
    },
  );
  const stderr: string[] = [];
  child.stderr?.setEncoding('utf8').on('data', (chunk: string) => {
    stderr.push(chunk);
    if (process.env.TW_E2E_SERVER_LOG) process.stderr.write(chunk);
  });

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      if (!(await waitForExit(child, STOP_TIMEOUT_MS))) {
        child.kill('SIGKILL');
        await waitForExit(child, STOP_TIMEOUT_MS);
      }
    }
    await rm(dataDir, { recursive: true, force: true });
  };

  try {
    const baseURL = await new Promise<string>((found, fail) => {
      const timer = setTimeout(
        () => fail(new Error(`Service did not start in ${START_TIMEOUT_MS} ms`)),
        START_TIMEOUT_MS,
      );
      const lines = createInterface({ input: child.stdout! });
      lines.on('line', (line) => {
        const match = READY_LINE.exec(line);
        if (!match?.[1]) return;
        clearTimeout(timer);
        lines.removeAllListeners('line');
        // Keep draining stdout so the Service never blocks on a full pipe.
        lines.on('line', () => undefined);
        found(match[1]);
      });
      child.once('error', (error) => {
        clearTimeout(timer);
        fail(error);
      });
      child.once('exit', (code, signal) => {
        clearTimeout(timer);
        fail(new Error(`Service exited early (${code ?? signal}): ${stderr.join('')}`));
      });
    });
    return { baseURL, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
