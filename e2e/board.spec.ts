import { expect, signUp, test } from './fixtures';
import { card, cardTitles, column, dock, dragTo, node, onboard, screen } from './board-support';

// A still ring keeps node positions exact while the pointer travels.
test.use({ reducedMotion: 'reduce', viewport: { width: 1600, height: 1000 } });

const THREE_HABITS = {
  identity: /The Operator/,
  presets: [/^Deep work/, /^Training/],
  custom: ['Journal'],
};
const DEEP_WORK = 'Deep work — 1–3h block';

test.beforeEach(async ({ page, service }) => {
  await signUp(page, service.baseURL);
  await onboard(page, THREE_HABITS);
});

test('plans the week by dragging: orbit to day, reorder, day to day, day to the dock', async ({
  page,
}) => {
  const monday = column(page, 'mandag');
  const tuesday = column(page, 'tirsdag');
  await screen(page, 'board-1-start');

  await dragTo(page, node(page, 'Training'), monday);
  await expect(monday.locator('.task-card__title')).toHaveText(['Training']);
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('2');
  await dragTo(page, node(page, DEEP_WORK), monday);
  await dragTo(page, node(page, 'Journal'), monday);
  await expect(monday.locator('.task-card__title')).toHaveText(['Training', DEEP_WORK, 'Journal']);
  await expect(page.getByText('Every task is scheduled across the week')).toBeVisible();
  await screen(page, 'board-2-monday-planned');

  // First onto third: the first lands last.
  await dragTo(page, card(monday, 'Training'), card(monday, 'Journal'));
  await expect(monday.locator('.task-card__title')).toHaveText([DEEP_WORK, 'Journal', 'Training']);
  await screen(page, 'board-3-reordered');

  await dragTo(page, card(monday, 'Journal'), tuesday, { offsetY: 200 });
  await expect(monday.locator('.task-card__title')).toHaveText([DEEP_WORK, 'Training']);
  await expect(tuesday.locator('.task-card__title')).toHaveText(['Journal']);

  await dragTo(page, card(monday, 'Training'), dock(page), { offsetY: 600 });
  await expect(monday.locator('.task-card__title')).toHaveText([DEEP_WORK]);
  await expect(dock(page).locator('.orbital-node__title')).toHaveText(['Training']);
  await screen(page, 'board-4-returned-to-pool');

  // The week survives a reload.
  await page.reload();
  await expect(monday.locator('.task-card__title')).toHaveText([DEEP_WORK]);
  await expect(tuesday.locator('.task-card__title')).toHaveText(['Journal']);
});

test('a 7 px press stays a click, 8 px starts a drag, and Escape cancels it', async ({ page }) => {
  const training = node(page, 'Training');
  const box = await training.boundingBox();
  if (!box) throw new Error('no node');
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;

  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 7, y, { steps: 7 });
  await expect(page.locator('.orbital-node--dragging')).toHaveCount(0);
  await page.mouse.up();
  // The press was a click: the node opened its card.
  await expect(page.getByRole('group', { name: 'Training' })).toBeVisible();
  await screen(page, 'board-click-opens-node');
  await page.locator('.orbital-stage').click({ position: { x: 10, y: 10 } });
  await expect(page.getByRole('group', { name: 'Training' })).toHaveCount(0);

  const after = await training.boundingBox();
  if (!after) throw new Error('no node');
  const ax = after.x + after.width / 2;
  const ay = after.y + after.height / 2;
  await page.mouse.move(ax, ay);
  await page.mouse.down();
  await page.mouse.move(ax + 8, ay, { steps: 8 });
  await expect(page.locator('.orbital-node--dragging')).toHaveCount(1);
  await expect(page.locator('.task-card-overlay .task-card')).toBeVisible();
  const monday = column(page, 'mandag');
  const target = await monday.boundingBox();
  if (!target) throw new Error('no column');
  await page.mouse.move(target.x + 140, target.y + 200, { steps: 15 });
  await expect(monday).toHaveClass(/column--over/);
  await screen(page, 'board-dragging-over-monday');
  await page.keyboard.press('Escape');
  await expect(page.locator('.orbital-node--dragging')).toHaveCount(0);
  await page.mouse.up();
  await expect(page.locator('.task-card-overlay')).toHaveCount(0);
  await expect(monday.locator('.task-card')).toHaveCount(0);
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('3');
});

test('a second Workout and a running task stay where they are', async ({ page }) => {
  const monday = column(page, 'mandag');
  const tuesday = column(page, 'tirsdag');
  await dragTo(page, node(page, 'Training'), monday);
  await dragTo(page, node(page, DEEP_WORK), monday);
  await page.getByRole('button', { name: 'New day' }).click();
  await expect(dock(page).locator('.orbital-node__title')).toHaveText([
    DEEP_WORK,
    'Training',
    'Journal',
  ]);

  await dragTo(page, node(page, 'Training'), monday);
  await expect(await cardTitles(monday)).toEqual(['Training', DEEP_WORK]);
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('3');
  // The same Workout goes to a day without one.
  await dragTo(page, node(page, 'Training'), tuesday);
  await expect(tuesday.locator('.task-card__title')).toHaveText(['Training']);

  await card(monday, DEEP_WORK).getByRole('button', { name: 'Start' }).click();
  await expect(card(monday, DEEP_WORK)).toHaveClass(/task-card--active/);
  await dragTo(page, card(monday, DEEP_WORK), tuesday, { offsetY: 300 });
  await expect(monday.locator('.task-card__title')).toHaveText(['Training', DEEP_WORK]);
  await expect(card(monday, DEEP_WORK)).not.toHaveClass(/task-card--dragging/);

  // A pool task started from its node cannot be dragged either.
  await node(page, 'Journal').click();
  await page.getByRole('group', { name: 'Journal' }).getByRole('button', { name: 'Start' }).click();
  await dragTo(page, node(page, 'Journal'), column(page, 'onsdag'));
  await expect(column(page, 'onsdag').locator('.task-card')).toHaveCount(0);
  await expect(dock(page).locator('.orbital-node__title')).toContainText(['Journal']);
  await screen(page, 'board-refused-moves');
});

test('start, end and undo; ending the last open task completes the day', async ({ page }) => {
  const tuesday = column(page, 'tirsdag');
  await dragTo(page, node(page, 'Journal'), tuesday);
  await dragTo(page, node(page, 'Training'), tuesday);
  const journal = card(tuesday, 'Journal');
  const training = card(tuesday, 'Training');

  await journal.getByRole('button', { name: 'Start' }).click();
  await expect(journal).toContainText('In progress · <1 min');
  await expect(journal.getByRole('button', { name: 'Return' })).toHaveCount(0);
  await journal.getByRole('button', { name: 'End task' }).click();
  await expect(journal).toHaveClass(/task-card--done/);
  await expect(journal).toContainText('Completed');
  await expect(tuesday.locator('.column__progress')).toHaveText('1 done');
  await screen(page, 'board-task-done');
  await journal.getByRole('button', { name: 'Undo' }).click();
  await expect(journal).toContainText('Ready');
  await expect(journal).not.toHaveClass(/task-card--done/);

  await journal.getByRole('button', { name: 'Start' }).click();
  await journal.getByRole('button', { name: 'End task' }).click();
  await training.getByRole('button', { name: 'Start' }).click();
  await training.getByRole('button', { name: 'End task' }).click();

  await expect(page.locator('.day-complete-banner')).toHaveText(
    'Tuesday complete! Cards stay in the column — a fresh set is ready in To do.',
  );
  await expect(tuesday).toHaveClass(/column--completed/);
  await expect(tuesday.locator('.column__progress')).toHaveText('Complete');
  await expect(tuesday.getByRole('button', { name: /See day overview/ })).toBeVisible();
  await expect(tuesday.locator('.task-card--archived')).toHaveCount(2);
  // The pool kept Deep work and gained a fresh set of the three keystones.
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('4');
  await expect(page.locator('.orbital-core__value')).toHaveText('1');
  await screen(page, 'board-day-complete');
  await expect(page.locator('.day-complete-banner')).toHaveCount(0, {
    timeout: 8000,
  });
});
