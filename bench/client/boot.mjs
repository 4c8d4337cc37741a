// Boot timings of the page in Chromium against the real Service (see ./run).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from '@playwright/test';

const RUNS = Number(process.env.RUNS ?? 15);
const dataDir = mkdtempSync(join(tmpdir(), 'tw-bench-client-'));
const service = spawn(
  'build/server/tidewell-server',
  ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--web-root', 'web/dist'],
  { stdio: ['ignore', 'pipe', 'ignore'] },
);

const baseURL = await new Promise((found, fail) => {
  createInterface({ input: service.stdout }).on('line', (line) => {
    const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(line);
    if (match) found(match[1]);
  });
  service.once('exit', (code) => fail(new Error(`Service exited with ${code}`)));
});

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
});

try {
  const signup = await fetch(`${baseURL}/api/auth/signup`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: `bench-${Date.now()}@example.test`, password: 'bench-password' }),
  }).then((response) => response.json());

  async function measure(label, prepare, ready) {
    const times = [];
    for (let run = 0; run < RUNS; run += 1) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await prepare(page);
      const started = performance.now();
      await page.goto(`${baseURL}/#login`);
      await page.waitForSelector(ready);
      times.push(performance.now() - started);
      await context.close();
    }
    const fmt = (ms) => `${ms.toFixed(0)} ms`;
    console.log(
      `| ${label} | ${RUNS} | ${fmt(percentile(times, 50))} | ${fmt(percentile(times, 90))} |`,
    );
  }

  console.log('| Case | n | p50 | p90 |');
  console.log('|---|---|---|---|');
  await measure(
    'navigation to the sign-in screen, no session',
    () => undefined,
    '.auth-gate__card',
  );
  await measure(
    'navigation to onboarding, stored session (who-am-I + BootSync)',
    (page) =>
      page.addInitScript((session) => {
        localStorage.setItem('orvane-auth-v1', JSON.stringify(session));
      }, signup),
    '.onboarding',
  );
} finally {
  await browser.close();
  service.kill('SIGTERM');
  await new Promise((done) => service.once('exit', done));
  rmSync(dataDir, { recursive: true, force: true });
}
