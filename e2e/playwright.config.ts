import { defineConfig } from '@playwright/test';

// Debian's Chromium, never a browser downloaded by Playwright.
const CHROMIUM = process.env.TW_CHROMIUM ?? '/usr/bin/chromium';

export default defineConfig({
  testDir: import.meta.dirname,
  testMatch: '**/*.spec.ts',
  // A run of its own keeps its artifacts apart from other runs in the same tree.
  outputDir: process.env.TW_E2E_OUTPUT_DIR ?? '../test-results/e2e',
  // Two cores are shared by everything on this machine.
  workers: 1,
  fullyParallel: false,
  forbidOnly: Boolean(process.env.CI),
  retries: 0,
  timeout: 90_000,
  expect: { timeout: 20_000 },
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    trace: 'retain-on-failure',
    screenshot: 'only-on-failure',
    launchOptions: {
      executablePath: CHROMIUM,
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
      ],
    },
  },
});
