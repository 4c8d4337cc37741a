import { createAccount, expect, signIn, signUp, test } from './fixtures';

const weekText = (page: import('@playwright/test').Page) =>
  page.evaluate(() => localStorage.getItem('duz-dashboard-v3') ?? '');

test.describe('sign-up, sign-in and sign-out against the Service', () => {
  test('a new user signs up, lands on onboarding and stays signed in after a reload', async ({
    page,
    service,
  }) => {
    const { email } = await signUp(page, service.baseURL);
    await expect(page.locator('.onboarding')).toBeVisible();
    const stored = await page.evaluate(() => localStorage.getItem('orvane-auth-v1'));
    expect(JSON.parse(stored ?? '{}')).toMatchObject({ user: { email } });

    await page.reload();
    await expect(page.locator('.onboarding')).toBeVisible();
    await expect(page.locator('.auth-gate')).toHaveCount(0);
  });

  test('signs out and signs in again', async ({ page, service }) => {
    const account = await createAccount(service.baseURL, { customHabits: ['Evening walk'] });
    await page.goto(`${service.baseURL}/#login`);
    await signIn(page, account.email, account.password);
    await expect(page.locator('.board')).toBeVisible();

    await page.getByRole('button', { name: 'Log out' }).click();
    await expect(page.locator('.board')).toHaveCount(0);
    expect(await page.evaluate(() => localStorage.getItem('orvane-auth-v1'))).toBeNull();
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();

    // The landing page may show after sign-out in a browser; go to sign-in from there.
    await page.goto(`${service.baseURL}/#login`);
    await signIn(page, account.email, account.password);
    await expect(page.locator('.board')).toBeVisible();
    expect(await weekText(page)).toContain('Evening walk');
  });

  test("a wrong password shows the Service's own error text", async ({ page, service }) => {
    const account = await createAccount(service.baseURL);
    await page.goto(`${service.baseURL}/#login`);
    const answer = page.waitForResponse((response) => response.url().endsWith('/api/auth/login'));
    await signIn(page, account.email, 'not-the-password');
    const response = await answer;
    expect(response.status()).toBe(401);
    const { error } = (await response.json()) as { error: string };
    expect(error).toBeTruthy();
    await expect(page.getByRole('alert')).toHaveText(error);
    await expect(page.getByLabel('Email')).toHaveValue(account.email);
  });

  test("two users signing in one after the other never see each other's week", async ({
    page,
    service,
  }) => {
    const alice = await createAccount(service.baseURL, { customHabits: ['Alice private ritual'] });
    const bob = await createAccount(service.baseURL, { customHabits: ['Bob morning swim'] });

    await page.goto(`${service.baseURL}/#login`);
    await signIn(page, alice.email, alice.password);
    await expect(page.locator('.board')).toBeVisible();
    await expect(page.getByText('Alice private ritual').first()).toBeVisible();

    await page.getByRole('button', { name: 'Log out' }).click();
    await page.goto(`${service.baseURL}/#login`);
    await signIn(page, bob.email, bob.password);
    await expect(page.locator('.board')).toBeVisible();
    await expect(page.getByText('Bob morning swim').first()).toBeVisible();
    await expect(page.getByText('Alice private ritual')).toHaveCount(0);
    expect(await weekText(page)).not.toContain('Alice');

    // Alice's copy on the Service is untouched by Bob's session.
    const aliceState = await fetch(`${service.baseURL}/api/state`, {
      headers: { Authorization: `Bearer ${alice.token}` },
    }).then((response) => response.text());
    expect(aliceState).toContain('Alice private ritual');
    expect(aliceState).not.toContain('Bob');
  });

  test('a week left on the device by another user is dropped at sign-in', async ({
    page,
    service,
  }) => {
    const alice = await createAccount(service.baseURL, { customHabits: ['Alice private ritual'] });
    const bob = await createAccount(service.baseURL);
    await page.goto(`${service.baseURL}/#login`);
    await signIn(page, alice.email, alice.password);
    await expect(page.locator('.board')).toBeVisible();

    // Alice's session ends without a sign-out (e.g. the token was revoked):
    // her week is still on the device when Bob signs in.
    await page.evaluate(() => localStorage.removeItem('orvane-auth-v1'));
    await page.goto(`${service.baseURL}/#login`);
    await page.reload();
    expect(await weekText(page)).toContain('Alice private ritual');
    await signIn(page, bob.email, bob.password);
    await expect(page.locator('.onboarding')).toBeVisible();
    expect(await weekText(page)).not.toContain('Alice');
  });
});
