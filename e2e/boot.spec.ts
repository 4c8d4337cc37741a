import { createAccount, expect, test } from './fixtures';

test.describe('boot', () => {
  test('with the Service unreachable at start, a stored session gives way to the sign-in screen', async ({
    page,
    service,
  }) => {
    const account = await createAccount(service.baseURL);
    await page.addInitScript(
      ({ token, id, email }) => {
        if (!localStorage.getItem('tw-e2e-seeded')) {
          localStorage.setItem('tw-e2e-seeded', '1');
          localStorage.setItem('orvane-auth-v1', JSON.stringify({ token, user: { id, email } }));
        }
      },
      { token: account.token, id: account.userId, email: account.email },
    );
    await page.route('**/api/**', (route) => route.abort('connectionrefused'));
    await page.goto(`${service.baseURL}/#login`);
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('orvane-auth-v1'))).toBeNull();

    await page.getByLabel('Email').fill(account.email);
    await page.getByLabel('Password').fill(account.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('alert')).toHaveText(
      'Could not reach the Tidewell server. Check your internet connection and try again.',
    );
  });

  test('a sign-in click before the bundle has run shows "Loading…", then the sign-in screen', async ({
    page,
    service,
  }) => {
    let release: () => void = () => undefined;
    const released = new Promise<void>((done) => (release = done));
    await page.route('**/assets/*.js', async (route) => {
      await released;
      await route.continue();
    });
    await page.goto(service.baseURL, { waitUntil: 'commit' });
    await page.waitForSelector('#root', { state: 'attached' });
    // A public page's sign-in button, as present in the markup before the app runs.
    await page.evaluate(() => {
      const button = document.createElement('a');
      button.href = '#pricing';
      button.className = 'landing-btn landing-btn--primary';
      button.innerHTML = '<span>Get started</span>';
      document.body.appendChild(button);
    });
    await page.locator('.landing-btn span').click();
    // The hint now covers the page; a second click on the button itself still adds no second hint.
    await page.locator('.landing-btn span').dispatchEvent('click');

    await expect(page.locator('#tw-boot-hint')).toHaveCount(1);
    await expect(page.locator('#tw-boot-hint')).toHaveText('Loading…');
    expect(page.url()).not.toContain('#pricing');

    release();
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();
    await expect(page.locator('#tw-boot-hint')).toHaveCount(0);
    expect(await page.evaluate(() => sessionStorage.getItem('tw-open-auth'))).toBeNull();
    expect(
      await page.evaluate(() => (window as { __TW_UI_READY__?: boolean }).__TW_UI_READY__),
    ).toBe(true);
  });

  test('an uncaught error shows exactly one "Startup error" overlay', async ({ page, service }) => {
    await page.goto(`${service.baseURL}/#login`);
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();
    await page.evaluate(() => {
      setTimeout(() => {
        throw new Error('first failure');
      });
      setTimeout(() => {
        throw new Error('second failure');
      });
      void Promise.reject(new Error('rejected later'));
    });
    await expect
      .poll(() =>
        page.evaluate(
          () => (window as { __TW_BOOT_ERRORS__?: unknown[] }).__TW_BOOT_ERRORS__?.length,
        ),
      )
      .toBe(3);
    const overlay = page.locator('#tw-boot-error');
    await expect(overlay).toHaveCount(1);
    await expect(overlay.getByRole('heading')).toHaveText('Startup error');
    await expect(overlay).toContainText('Tidewell desktop');
    await expect(overlay.getByRole('button', { name: 'Reload' })).toBeVisible();
  });

  test('hash routes switch between the public page and the sign-in screen', async ({
    page,
    service,
  }) => {
    await page.goto(`${service.baseURL}/#signup`);
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();
    await page.evaluate(() => (window.location.hash = 'pricing'));
    await expect(page.getByRole('dialog')).toHaveCount(0);
    await page.evaluate(() => (window.location.hash = 'auth'));
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();

    await page.getByRole('button', { name: 'Back to home' }).click();
    await expect(page.getByRole('dialog')).toHaveCount(0);
    expect(new URL(page.url()).hash).toBe('');
  });

  test('inside the desktop shell a guest gets the sign-in screen without a way back', async ({
    page,
    service,
  }) => {
    await page.addInitScript((serviceBaseUrl) => {
      (window as { __TIDEWELL_SHELL__?: unknown }).__TIDEWELL_SHELL__ = {
        version: '0.1.7',
        serviceBaseUrl,
        invoke: () => Promise.reject(new Error('no shell in this test')),
        listen: () => () => undefined,
      };
    }, service.baseURL);
    await page.goto(service.baseURL);
    await expect(page.getByRole('dialog', { name: 'Welcome back' })).toBeVisible();
    await expect(page.getByRole('button', { name: 'Back to home' })).toHaveCount(0);
  });
});
