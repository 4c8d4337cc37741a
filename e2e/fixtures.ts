import { test as base, expect, type Page } from '@playwright/test';
import { keystonesFromOnboarding, weekFromKeystones } from '../web/core/week/model';
import { startService } from './service';

export { expect };

export interface ServiceFixture {
  baseURL: string;
}

/**
 * `service`: the real Service with a fresh data folder, started once per
 * worker and stopped after it. Tests keep apart by signing up their own users.
 */
export const test = base.extend<object, { service: ServiceFixture }>({
  service: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const running = await startService();
      try {
        await use({ baseURL: running.baseURL });
      } finally {
        await running.stop();
      }
    },
    { scope: 'worker' },
  ],
});

let userCounter = 0;

/** A fresh address nobody has used against this Service yet. */
export function uniqueEmail(label = 'user'): string {
  userCounter += 1;
  return `${label}-${Date.now().toString(36)}-${userCounter}@example.test`;
}

export const TEST_PASSWORD = 'correct-horse-battery';

/**
 * Opens the app and creates an account through the sign-in screen; resolves
 * once the sign-in screen has gone (the user is signed in).
 */
export async function signUp(
  page: Page,
  baseURL: string,
  email: string = uniqueEmail(),
  password: string = TEST_PASSWORD,
): Promise<{ email: string; password: string }> {
  await page.goto(`${baseURL}/#signup`);
  await page.getByRole('tab', { name: 'Create account' }).click();
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Create account', exact: true }).click();
  await expect(page.locator('.auth-gate')).toHaveCount(0);
  return { email, password };
}

/** Signs in through the sign-in screen already shown on the page. */
export async function signIn(page: Page, email: string, password: string = TEST_PASSWORD) {
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

export interface Account {
  email: string;
  password: string;
  token: string;
  userId: number;
}

async function serviceCall(baseURL: string, path: string, init: RequestInit): Promise<unknown> {
  const response = await fetch(`${baseURL}${path}`, {
    ...init,
    headers: { 'Content-Type': 'application/json', ...(init.headers as Record<string, string>) },
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${init.method ?? 'GET'} ${path}: ${response.status} ${text}`);
  return text ? (JSON.parse(text) as unknown) : null;
}

/**
 * Creates an account straight through the Service's API; with `habits`, also
 * stores a finished onboarding record and the first week built from them, so
 * signing in leads to the board.
 */
export async function createAccount(
  baseURL: string,
  options: { email?: string; password?: string; customHabits?: string[] } = {},
): Promise<Account> {
  const email = options.email ?? uniqueEmail();
  const password = options.password ?? TEST_PASSWORD;
  const answer = (await serviceCall(baseURL, '/api/auth/signup', {
    method: 'POST',
    body: JSON.stringify({ email, password }),
  })) as { token: string; user: { id: number } };
  const account = { email, password, token: answer.token, userId: answer.user.id };
  if (options.customHabits) {
    const onboarding = {
      identity: 'structured' as const,
      habits: [],
      customHabits: options.customHabits,
      completed: true,
      completedAt: Date.now(),
    };
    const planner = weekFromKeystones(keystonesFromOnboarding(onboarding));
    await serviceCall(baseURL, '/api/state', {
      method: 'PUT',
      headers: { Authorization: `Bearer ${account.token}` },
      body: JSON.stringify({ onboarding, state: { planner, templates: [] } }),
    });
  }
  return account;
}
