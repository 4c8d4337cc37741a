// End to end: WebKitWebDriver drives the real shell window under Xvfb.
//
//   node window_e2e.mjs <tidewell-desktop> <screenshot.png>
//
// Each check prints "ok - <name>" or "not ok - <name>"; the exit status is 1
// when any failed. Skiff runs from the repository's resources/ on a free port.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [shellBinary, screenshotPath] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

const home = mkdtempSync(path.join(tmpdir(), 'tw-shell-e2e-'));
const dataDir = path.join(home, 'webdata');
const workspace = path.join(home, 'Tidewell-Workspace');
const skiffPort = await freePort();
const driverPort = await freePort();

const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, '--host=127.0.0.1'], {
  env: { ...process.env, HOME: home },
  stdio: ['ignore', 'inherit', 'inherit'],
});

async function wd(method, url, body) {
  const response = await fetch(`http://127.0.0.1:${driverPort}${url}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${url}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

async function newSession() {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    try {
      await fetch(`http://127.0.0.1:${driverPort}/status`);
      break;
    } catch {
      await sleep(100);
    }
  }
  const session = await wd('POST', '/session', {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': {
          binary: shellBinary,
          // Skiff's start may take longer than 5 s on a loaded test machine.
          args: [
            '--automation',
            `--data-dir=${dataDir}`,
            `--skiff-port=${skiffPort}`,
            '--skiff-readiness-probes=240',
          ],
        },
      },
    },
  });
  // A restart may wait for Skiff a long time on a loaded machine.
  await wd('POST', `/session/${session.sessionId}/timeouts`, { script: 120000 });
  return session.sessionId;
}

const run = (id, script, args = []) =>
  wd('POST', `/session/${id}/execute/sync`, { script, args });
const runAsync = (id, script, args = []) =>
  wd('POST', `/session/${id}/execute/async`, { script, args });
// Calls a shell command from the page: {ok, result} or {ok: false, error}.
const invoke = (id, command, args = {}) =>
  runAsync(
    id,
    `const done = arguments[arguments.length - 1];
     window.__TIDEWELL_SHELL__.invoke(arguments[0], arguments[1])
       .then((result) => done({ ok: true, result }), (error) => done({ ok: false, error: String(error.message) }));`,
    [command, args],
  );

async function waitFor(what, probe, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  let last;
  while (Date.now() < until) {
    last = await probe();
    if (last) return last;
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}`);
}

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`not ok - ${name}\n  ${String(error?.stack ?? error).replaceAll('\n', '\n  ')}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

async function skiffHealthy() {
  try {
    const response = await fetch(`http://127.0.0.1:${skiffPort}/health`);
    return response.ok;
  } catch {
    return false;
  }
}

let id;
try {
  id = await newSession();
  await wd('POST', `/session/${id}/url`, { url: 'tidewell://app/' });

  await check('the window shows the embedded page from tidewell://app', async () => {
    const url = await wd('GET', `/session/${id}/url`);
    expect(url.startsWith('tidewell://app/'), `url is ${url}`);
    const root = await waitFor('the page to render', () =>
      run(id, 'const r = document.getElementById("root"); return r && r.childElementCount > 0;'),
    );
    expect(root === true, 'the app root stayed empty');
    const shell = await run(
      id,
      'const s = window.__TIDEWELL_SHELL__; return s && { version: s.version, serviceBaseUrl: s.serviceBaseUrl };',
    );
    expect(shell?.version === '0.1.7', `shell global: ${JSON.stringify(shell)}`);
    expect(shell.serviceBaseUrl === 'http://127.0.0.1:8787', `service: ${shell.serviceBaseUrl}`);
  });

  await check('the embedded Inter font loads from the shell origin', async () => {
    const loaded = await runAsync(
      id,
      `const done = arguments[arguments.length - 1];
       document.fonts.load('16px Inter').then(() => done(document.fonts.check('16px Inter')), () => done(false));`,
    );
    expect(loaded === true, 'Inter did not load');
  });

  await check('get_skiff_status reports Skiff started from resources/', async () => {
    const status = await waitFor('Skiff to be ready', async () => {
      // Up to 240 probes of 250 ms: as long as the readiness wait itself.
      const answer = await invoke(id, 'get_skiff_status');
      return answer.ok && answer.result.http_port === skiffPort ? answer.result : null;
    }, 65000);
    // Key order as the page sees it (WebDriver itself may reorder object keys).
    const keys = await runAsync(
      id,
      `const done = arguments[arguments.length - 1];
       window.__TIDEWELL_SHELL__.invoke('get_skiff_status').then((s) => done(Object.keys(s).join()));`,
    );
    expect(keys === 'workspace_root,http_port,running,last_error', `keys: ${keys}`);
    expect(status.running === true, 'Skiff is not running as our child');
    expect(status.workspace_root === workspace, `workspace_root ${status.workspace_root}`);
    expect(status.last_error === null, `last_error ${status.last_error}`);
    expect(await skiffHealthy(), 'Skiff does not answer its health check');
  });

  await check('restart_skiff answers after Skiff is back, without freezing the window', async () => {
    const restarted = runAsync(
      id,
      `const done = arguments[arguments.length - 1];
       window.__TIDEWELL_SHELL__.invoke('restart_skiff').then((s) => done(s), (e) => done(String(e)));`,
    );
    // The window keeps answering while the restart waits for Skiff.
    const alive = await run(id, 'return 6 * 7;');
    expect(alive === 42, 'the page did not answer during the restart');
    const status = await restarted;
    expect(status.running === true && status.http_port === skiffPort, JSON.stringify(status));
    expect(status.last_error === null, JSON.stringify(status));
    expect(await skiffHealthy(), 'Skiff does not answer after the restart');
  });

  await check('the page reads inside the workspace and nothing outside it', async () => {
    mkdirSync(workspace, { recursive: true });
    writeFileSync(path.join(workspace, 'note.txt'), 'inside\n');
    const inside = await invoke(id, 'fs_read_text_file', { path: path.join(workspace, 'note.txt') });
    expect(inside.ok && inside.result === 'inside\n', JSON.stringify(inside));
    writeFileSync(path.join(home, 'secret.txt'), 'secret');
    for (const outside of [
      path.join(home, 'secret.txt'),
      `${workspace}/../secret.txt`,
      '/etc/passwd',
    ]) {
      const answer = await invoke(id, 'fs_read_text_file', { path: outside });
      expect(!answer.ok && /outside the workspace/.test(answer.error), JSON.stringify(answer));
    }
    const write = await invoke(id, 'fs_write_text_file', { path: path.join(workspace, 'x'), contents: 'x' });
    expect(!write.ok && /unknown command/.test(write.error), JSON.stringify(write));
  });

  await check('an injected inline script does not run', async () => {
    const ran = await runAsync(
      id,
      `const done = arguments[arguments.length - 1];
       window.__injectedRan = false;
       const script = document.createElement('script');
       script.textContent = 'window.__injectedRan = true;';
       document.head.appendChild(script);
       setTimeout(() => done(window.__injectedRan), 300);`,
    );
    expect(ran === false, 'the injected inline script ran');
  });

  await check('a second launch with a link hands it to the running window', async () => {
    await run(
      id,
      `window.__deepLinks = [];
       window.__TIDEWELL_SHELL__.listen('deep-link', (urls) => window.__deepLinks.push(...urls));`,
    );
    const link = 'app.tidewell.desktop://settings?status=connected&provider=google';
    const second = spawnSync(shellBinary, [link], {
      env: { ...process.env, HOME: home },
      timeout: 30000,
      encoding: 'utf8',
    });
    expect(second.status === 0, `second launch: ${second.status} ${second.stderr}`);
    const received = await waitFor('the deep-link event', async () => {
      const links = await run(id, 'return window.__deepLinks;');
      return links.length > 0 ? links : null;
    });
    expect(JSON.stringify(received) === JSON.stringify([link]), JSON.stringify(received));
    const all = await invoke(id, 'get_deep_links');
    expect(all.ok && all.result.includes(link), JSON.stringify(all));
  });

  await check('a screenshot of the window is taken', async () => {
    const png = await wd('GET', `/session/${id}/screenshot`);
    writeFileSync(screenshotPath, Buffer.from(png, 'base64'));
    expect(png.length > 1000, 'empty screenshot');
  });

  await check('local storage survives a restart of the shell', async () => {
    const marker = `kept-${Date.now()}`;
    await run(id, 'localStorage.setItem("tw-e2e-marker", arguments[0]);', [marker]);
    await sleep(500);
    await wd('DELETE', `/session/${id}`);
    id = undefined;
    await waitFor('the closed window to stop Skiff', async () => !(await skiffHealthy()), 10000);
    id = await newSession();
    await wd('POST', `/session/${id}/url`, { url: 'tidewell://app/' });
    const kept = await run(id, 'return localStorage.getItem("tw-e2e-marker");');
    expect(kept === marker, `local storage held ${kept}`);
  });
} catch (error) {
  failures += 1;
  console.log(`not ok - session\n  ${error?.stack ?? error}`);
} finally {
  if (id) await wd('DELETE', `/session/${id}`).catch(() => {});
  driver.kill();
  // A Skiff left behind by a failed run still listens on our port: stop exactly that one.
  try {
    const owner = execFileSync('ss', ['-Hltnp', `sport = :${skiffPort}`], { encoding: 'utf8' });
    for (const [, pid] of owner.matchAll(/pid=(\d+)/g)) process.kill(Number(pid), 'SIGKILL');
  } catch {
    // nothing listens
  }
  rmSync(home, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
