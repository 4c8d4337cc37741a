// Board benchmark in Chromium: frame times during a drag across four day
// columns, and the time from a click on "End task" to the next paint.
import { chromium } from '@playwright/test';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const root = process.argv[2];
const CHROMIUM = process.env.TW_CHROMIUM ?? '/usr/bin/chromium';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

/** Serves the built page on an ephemeral loopback port. */
function serve(dir) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(dir)) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const fmt = (ms) => `${ms.toFixed(1)} ms`;

async function centre(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Drags the first card of Monday over Tuesday, Wednesday and Thursday and back, recording frames. */
async function measureDrag(page) {
  const from = await centre(page.locator('#column-mandag .task-card__title').first());
  const stops = [];
  for (const day of ['tirsdag', 'onsdag', 'torsdag', 'fredag']) {
    stops.push(await centre(page.locator(`#column-${day} .column__cards`)));
  }
  await page.evaluate(() => {
    window.__frames = [];
    window.__recording = true;
    let last = performance.now();
    const tick = (now) => {
      if (!window.__recording) return;
      window.__frames.push(now - last);
      last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 12, from.y, { steps: 3 });
  let at = from;
  for (const stop of stops) {
    await page.mouse.move(stop.x, stop.y, { steps: 40 });
    at = stop;
  }
  await page.mouse.move(at.x, at.y + 5, { steps: 2 });
  await page.keyboard.press('Escape');
  await page.mouse.up();
  await page.waitForTimeout(400);
  const frames = await page.evaluate(() => {
    window.__recording = false;
    return window.__frames.slice(1);
  });
  return frames;
}

/** Clicks every "End task" in view and times each click to the next paint. */
async function measureEndTask(page) {
  await page.evaluate(() => {
    window.__clickToPaint = [];
    document.addEventListener(
      'click',
      (event) => {
        if (!(event.target instanceof Element) || !event.target.closest('button')) return;
        if (event.target.closest('button').textContent !== 'End task') return;
        const start = event.timeStamp;
        // The frame after the click's work: rAF runs before the paint, the
        // message after it lands once that frame has been presented.
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => window.__clickToPaint.push(performance.now() - start);
          channel.port2.postMessage(null);
        });
      },
      true,
    );
  });
  const samples = [];
  for (const day of ['mandag', 'tirsdag', 'onsdag', 'torsdag']) {
    const buttons = page.locator(`#column-${day} .task-card__btn`, { hasText: 'End task' });
    const count = await buttons.count();
    for (let i = 0; i < count; i++) {
      await buttons.first().click();
      await page.waitForTimeout(150);
    }
  }
  samples.push(...(await page.evaluate(() => window.__clickToPaint)));
  return samples;
}

const server = await serve(root);
const { port } = server.address();
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});
try {
  // "low" is what the app chooses on a machine with two cores, like this one.
  for (const mode of (process.env.TW_BENCH_MODES ?? 'low,high').split(',')) {
    const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
    page.setDefaultTimeout(60_000);
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    await page.goto(`http://127.0.0.1:${port}/?perf=${mode}`);
    await page.locator('#column-mandag .task-card').first().waitFor();
    await page.waitForTimeout(1000);
    const dragRuns = [];
    for (let run = 0; run < 3; run++) dragRuns.push(...(await measureDrag(page)));
    const clicks = await measureEndTask(page);
    const cards = await page.locator('.task-card').count();
    const nodes = await page.locator('.orbital-node').count();
    console.log(
      `perf=${mode} cards=${cards} pool=${nodes}: drag frames=${dragRuns.length} ` +
        `p50=${fmt(percentile(dragRuns, 50))} p95=${fmt(percentile(dragRuns, 95))} max=${fmt(Math.max(...dragRuns))}; ` +
        `End task click->paint n=${clicks.length} p50=${fmt(percentile(clicks, 50))} p95=${fmt(percentile(clicks, 95))}`,
    );
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
