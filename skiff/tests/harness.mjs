// Starts the built Skiff as a child process on an ephemeral port, with a temporary workspace
// beside a folder that stands for the rest of the user's disk.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const BUILT = fileURLToPath(
  new URL('../../resources/skiff/skiff-http.cjs', import.meta.url),
);
export const SHELL_ORIGIN = 'tidewell://app';

/** A fresh folder holding `ws/` (the workspace) and `outside/` with a secret file. */
export function makeSandbox() {
  const base = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'skiff-test-')));
  const root = path.join(base, 'ws');
  const outside = path.join(base, 'outside');
  fs.mkdirSync(root);
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'outside secret\n');
  return { base, root, outside, remove: () => fs.rmSync(base, { recursive: true, force: true }) };
}

/** Every file and link below `dir` with its content or target, to prove nothing changed. */
export function snapshot(dir) {
  const entries = {};
  const visit = (current) => {
    for (const name of fs.readdirSync(current).sort()) {
      const full = path.join(current, name);
      const rel = path.relative(dir, full);
      const stat = fs.lstatSync(full);
      if (stat.isSymbolicLink()) entries[rel] = `link -> ${fs.readlinkSync(full)}`;
      else if (stat.isDirectory()) {
        entries[rel] = 'dir';
        visit(full);
      } else entries[rel] = fs.readFileSync(full, 'utf8');
    }
  };
  visit(dir);
  return entries;
}

/** Waits for the start line on standard output and returns the port it names. */
function waitForPort(child) {
  return new Promise((resolve, reject) => {
    let seen = '';
    const onData = (chunk) => {
      seen += chunk;
      const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(seen);
      if (match) {
        child.stdout.off('data', onData);
        resolve(Number(match[1]));
      }
    };
    child.stdout.on('data', onData);
    child.once('exit', (code) => reject(new Error(`Skiff exited with ${code} before listening`)));
  });
}

/** One HTTP request with full control over the headers (fetch would not let us set Host). */
export function request(port, { method = 'GET', path: urlPath = '/', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: urlPath, headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json;
        try {
          json = JSON.parse(text);
        } catch {
          json = undefined;
        }
        resolve({ status: res.statusCode, headers: res.headers, text, json });
      });
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/**
 * Starts Skiff on a temporary workspace. `stop()` kills it and removes the sandbox.
 * `invoke(tool, params)` answers `{status, ok, result, error}`.
 */
export async function startSkiff({ args = [], env = {}, sandbox = makeSandbox() } = {}) {
  const child = spawn(
    process.execPath,
    [BUILT, '--workspace', sandbox.root, '--http-port', '0', ...args],
    {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, ...env },
    },
  );
  const output = { stdout: '', stderr: '' };
  child.stdout.setEncoding('utf8');
  child.stderr.setEncoding('utf8');
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const port = await waitForPort(child);
  const invoke = async (tool, params, headers = {}) => {
    const res = await request(port, {
      method: 'POST',
      path: '/invoke',
      headers: { 'Content-Type': 'application/json', ...headers },
      body: JSON.stringify({ tool, params }),
    });
    return { status: res.status, ...res.json };
  };
  const stop = async () => {
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGKILL');
      await exited;
    }
    sandbox.remove();
  };
  return { ...sandbox, port, child, output, invoke, stop };
}
