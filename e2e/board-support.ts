import { expect, type Locator, type Page } from '@playwright/test';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

const SCREENS = join(import.meta.dirname, '..', 'test-results', 'screens');

/** Saves a full-page picture under test-results/screens for a person to look at. */
export async function screen(page: Page, name: string): Promise<void> {
  mkdirSync(SCREENS, { recursive: true });
  await page.screenshot({ path: join(SCREENS, `${name}.png`) });
}

export interface OnboardingAnswers {
  identity: RegExp;
  presets: RegExp[];
  custom?: string[];
}

/** Goes through onboarding on a freshly signed-up page and waits for the board. */
export async function onboard(
  page: Page,
  answers: OnboardingAnswers = {
    identity: /The Operator/,
    presets: [/^Deep work/, /^Training/],
  },
  shots?: string,
): Promise<void> {
  const dialog = page.getByRole('dialog');
  await expect(dialog.getByText('Step 1 of 3')).toBeVisible();
  await dialog.getByRole('button', { name: answers.identity }).click();
  if (shots) await screen(page, `${shots}-1-identity`);
  await dialog.getByRole('button', { name: /Next/ }).click();
  for (const preset of answers.presets) await dialog.getByRole('button', { name: preset }).click();
  for (const habit of answers.custom ?? []) {
    await dialog.getByRole('textbox').fill(habit);
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  }
  if (shots) await screen(page, `${shots}-2-habits`);
  await dialog.getByRole('button', { name: /Next/ }).click();
  await expect(dialog.getByText(/reading your goals/)).toBeVisible();
  if (shots) await screen(page, `${shots}-3-preparing`);
  await expect(page.locator('.board')).toBeVisible({ timeout: 15_000 });
  await expect(page.getByRole('dialog')).toHaveCount(0);
}

export function column(page: Page, day: string): Locator {
  return page.locator(`#column-${day}`);
}

export function dock(page: Page): Locator {
  return page.locator('.orbital-dock');
}

/** The orbit node button of a pool task, by its title. */
export function node(page: Page, title: string, nth = 0): Locator {
  return dock(page)
    .locator('.orbital-node__button')
    .and(page.getByRole('button', { name: title, exact: true }))
    .nth(nth);
}

export function card(scope: Locator, title: string): Locator {
  return scope.locator('.task-card').filter({
    has: scope.page().getByRole('heading', { name: title, exact: true }),
  });
}

export async function cardTitles(scope: Locator): Promise<string[]> {
  return scope.locator('.task-card__title').allTextContents();
}

async function centre(locator: Locator): Promise<{ x: number; y: number }> {
  const box = await locator.boundingBox();
  if (!box) throw new Error('element has no box');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Where on a card the pointer presses: its title, clear of the button row. */
async function grabPoint(source: Locator): Promise<{ x: number; y: number }> {
  const title = source.locator('.task-card__title');
  if ((await title.count()) > 0) return centre(title);
  return centre(source);
}

/**
 * Drags with real pointer moves: press, pass the 8 px threshold, travel in
 * steps to the target point, release, and wait for the drop to settle.
 */
export async function dragTo(
  page: Page,
  source: Locator,
  target: Locator | { x: number; y: number },
  options: { offsetY?: number } = {},
): Promise<void> {
  const from = await grabPoint(source);
  let to: { x: number; y: number };
  if ('boundingBox' in target) {
    const box = await target.boundingBox();
    if (!box) throw new Error('target has no box');
    to = {
      x: box.x + box.width / 2,
      y: box.y + (options.offsetY ?? box.height / 2),
    };
  } else {
    to = target;
  }
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 12, from.y + 4, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 20 });
  await page.mouse.move(to.x + 1, to.y + 1, { steps: 2 });
  await page.mouse.up();
  // The floating copy glides home in 250 ms.
  await expect(page.locator('.task-card-overlay')).toHaveCount(0);
}
