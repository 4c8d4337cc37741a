import { expect, signUp, test } from './fixtures';
import { dock, onboard, screen } from './board-support';

test('a new user goes through onboarding to a first week with one task per habit', async ({
  page,
  service,
}) => {
  await signUp(page, service.baseURL);
  await onboard(
    page,
    {
      identity: /The High-Performer/,
      presets: [/^Training/, /^Deep work/],
      custom: ['Journal'],
    },
    'onboarding',
  );
  await screen(page, 'onboarding-4-board');

  const nodes = dock(page).locator('.orbital-node__title');
  await expect(nodes).toHaveText(['Training', 'Deep work — 1–3h block', 'Journal']);
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('3');

  // The record and the week reached the Service: a reload on a new page keeps them.
  await page.reload();
  await expect(page.locator('.board')).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await expect(dock(page).locator('.orbital-node__title')).toHaveText([
    'Training',
    'Deep work — 1–3h block',
    'Journal',
  ]);
});

test('the habit step enforces two to three picks and replaces the last preset', async ({
  page,
  service,
}) => {
  await signUp(page, service.baseURL);
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: /The Biohacker/ }).click();
  await dialog.getByRole('button', { name: /Next/ }).click();
  await dialog.getByRole('button', { name: /^Reading/ }).click();
  await expect(dialog.getByRole('button', { name: /Next/ })).toBeDisabled();
  await dialog.getByRole('button', { name: /^Deep work/ }).click();
  await dialog.getByRole('button', { name: /^Training/ }).click();
  await expect(dialog.getByRole('button', { name: /^Morning routine/ })).toBeDisabled();
  await dialog.getByRole('textbox').fill('Journal');
  await dialog.getByRole('textbox').press('Enter');
  await expect(dialog.getByText('Replacing your last preset pick to make room.')).toBeVisible();
  await expect(dialog.getByRole('button', { name: /^Training/ })).toHaveAttribute(
    'aria-pressed',
    'false',
  );
  await expect(dialog.getByText('3 of 3 selected')).toBeVisible();
  await screen(page, 'onboarding-replace-hint');
  await expect(dialog.getByText('Replacing your last preset pick to make room.')).toHaveCount(0);
});
