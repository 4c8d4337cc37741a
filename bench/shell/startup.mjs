// Measures, per run, the time from spawn to first paint (a beacon after two
// animation frames) and the summed PSS of all the program's processes 3 s
// after that, for the shell (under each compositing policy) and for
// Chromium --app showing the same page served over loopback.
//
//   node startup.mjs <tidewell-desktop> <web/dist> <runs>
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [shellBinary, dist, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const beacon =
  '<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch("/__first-paint", { method: "POST" })));</script>';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.woff': 'font/woff', '.woff2': 'font/woff2',
};

// Serves web/dist with the beacon added to index.html; resolves paint waiters.
let paintWaiter = null;
const server = createServer((req, res) => {
  if (req.url === '/__first-paint') {
    paintWaiter?.(performance.now());
    res.end();
    return;
  }
  let file = path.join(dist, decodeURIComponent(new URL(req.url, 'http://x').pathname));
  try {
    if (statSync(file).isDirectory()) file = path.join(file, 'index.html');
  } catch {
    file = path.join(dist, 'index.html');
  }
  let body = readFileSync(file);
  if (file.endsWith('index.html')) body = body.toString().replace('</body>', `${beacon}</body>`);
  res.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
  res.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const pageUrl = `http://127.0.0.1:${server.address().port}/`;

function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), comm });
    } catch {
      // gone meanwhile
    }
  }
  const all = [];
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      all.push(child);
      walk(child.pid);
    }
  };
  walk(root);
  return all;
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// Skiff (node) is a child of the shell but not part of the window; it is left out.
function treePssMiB(root) {
  const pids = [root, ...descendants(root).filter((p) => p.comm !== 'node').map((p) => p.pid)];
  return pids.reduce((sum, pid) => sum + pssKiB(pid), 0) / 1024;
}

async function measure(label, command, args, paintSignal) {
  const started = performance.now();
  const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const painted = await Promise.race([
    paintSignal(child),
    sleep(30000).then(() => NaN),
  ]);
  await sleep(3000);
  const pss = treePssMiB(child.pid);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  for (const p of descendants(child.pid)) {
    try {
      process.kill(p.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  child.kill('SIGKILL');
  await exited;
  return { label, startMs: painted - started, pssMiB: pss };
}

const shellPaint = (child) =>
  new Promise((resolve) => {
    let buffered = '';
    child.stderr.on('data', (chunk) => {
      buffered += chunk;
      if (buffered.includes('[tidewell] first paint')) resolve(performance.now());
    });
  });
const chromiumPaint = () => new Promise((resolve) => (paintWaiter = resolve));

const variants = [
  { label: 'shell (WebKit default compositing)', args: [] },
  { label: 'shell --compositing=always', args: ['--compositing=always'] },
  { label: 'shell --compositing=never', args: ['--compositing=never'] },
];
const results = {};
const skiffPort = 40000 + Math.floor(Math.random() * 20000);
for (let run = 0; run < runs; run += 1) {
  for (const variant of variants) {
    const data = mkdtempSync(path.join(tmpdir(), 'tw-bench-shell-'));
    const r = await measure(variant.label, shellBinary,
      ['--report-first-paint', `--data-dir=${data}`, `--skiff-port=${skiffPort}`, ...variant.args],
      shellPaint);
    (results[r.label] ??= []).push(r);
    rmSync(data, { recursive: true, force: true });
  }
  const profile = mkdtempSync(path.join(tmpdir(), 'tw-bench-chromium-'));
  const r = await measure('chromium --app', '/usr/bin/chromium', [
    `--app=${pageUrl}`, `--user-data-dir=${profile}`, '--no-sandbox', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--window-size=1280,860',
  ], chromiumPaint);
  (results[r.label] ??= []).push(r);
  rmSync(profile, { recursive: true, force: true });
}
server.close();

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const chromium = results['chromium --app'];
const chromiumStart = median(chromium.map((r) => r.startMs));
const chromiumPss = median(chromium.map((r) => r.pssMiB));
console.log(`runs per variant: ${runs} (medians)`);
for (const [label, list] of Object.entries(results)) {
  const start = median(list.map((r) => r.startMs));
  const pss = median(list.map((r) => r.pssMiB));
  console.log(
    `${label.padEnd(34)} first paint ${start.toFixed(0).padStart(5)} ms (${(start / chromiumStart).toFixed(2)}x)` +
      `  PSS ${pss.toFixed(0).padStart(4)} MiB (${(pss / chromiumPss).toFixed(2)}x)`,
  );
}
const size = statSync(shellBinary).size;
console.log(`tidewell-desktop file size: ${(size / 1024 / 1024).toFixed(1)} MiB (${size} bytes)`);
