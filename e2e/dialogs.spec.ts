import { column, dock, screen } from './board-support';
import { completedDay, dayTask, signInWithWeek, storedWeek, weekWith } from './dialogs-support';
import { expect, test } from './fixtures';

test.use({ viewport: { width: 1600, height: 1000 } });
// Each test signs in a fresh account and reloads; slow on a busy machine.
test.describe.configure({ timeout: 90_000 });

const HOUR = 60 * 60 * 1000;

test('adds a custom task to Wednesday', async ({ page, service }) => {
  await signInWithWeek(page, service.baseURL, weekWith([dayTask('w1', 'fitness', 'onsdag', 0)]));
  await dock(page).getByRole('button', { name: 'Add custom task' }).click();
  const dialog = page.getByRole('dialog', { name: 'Custom task' });
  await expect(dialog.getByLabel('Title')).toBeFocused();
  await expect(dialog.getByRole('button', { name: 'Add task' })).toBeDisabled();
  await dialog.getByLabel('Title').fill('  Dentist  ');
  await dialog.getByLabel('Add to').selectOption({ label: 'Wednesday' });
  await screen(page, 'dialogs-add-task');
  await dialog.getByRole('button', { name: 'Add task' }).click();
  await expect(dialog).toHaveCount(0);

  const wednesday = column(page, 'onsdag');
  await expect(wednesday.locator('.task-card__title')).toHaveText(['Workout', 'Dentist']);
  await expect(wednesday.locator('.task-card').last()).toContainText('Ready');
  await expect(wednesday.locator('.task-card').last()).toContainText('—');

  // A new opening starts empty with "To do" chosen.
  await dock(page).getByRole('button', { name: 'Add custom task' }).click();
  await expect(dialog.getByLabel('Title')).toHaveValue('');
  await expect(dialog.getByLabel('Add to')).toHaveValue('backlog');
  await page.getByTestId('dialog-backdrop').click({ position: { x: 5, y: 5 } });
  await expect(dialog).toHaveCount(0);
});

test('lays out the day from a 07:00 wake time and keeps it', async ({ page, service }) => {
  const monday = [
    dayTask('m1', 'fitness', 'mandag', 0),
    dayTask('m2', 'work-3h', 'mandag', 1),
    dayTask('m3', 'healthy', 'mandag', 2),
  ];
  await signInWithWeek(page, service.baseURL, weekWith(monday));
  await column(page, 'mandag').getByRole('button', { name: 'See day schedule' }).click();
  const dialog = page.getByRole('dialog', { name: 'Schedule — Monday' });
  await expect(dialog.getByText('3 tasks scheduled')).toBeVisible();
  const show = dialog.getByRole('button', { name: 'Show schedule' });
  await expect(show).toBeDisabled();
  await dialog.getByLabel('When do you wake up?').fill('07:00');
  await show.click();

  const entries = dialog.getByRole('listitem');
  await expect(entries).toHaveText([
    /^07:00→08:30Workout1–2h · ~1h 30 min \(range midpoint\)$/,
    /^08:30→11:30Work — 3h block3h · ~3h$/,
    /^11:30→11:45Eat clean10–20 min · ~15 min \(range midpoint\)$/,
  ]);
  await expect(dialog.locator('.schedule-timeline__summary')).toHaveText(
    /Start 07:00\s*End ~11:45\s*Total 4h 45 min/,
  );
  await screen(page, 'dialogs-schedule');
  await dialog.getByRole('button', { name: 'Close' }).click();

  // The wake time is saved with the week: after a reload the timeline shows at once.
  await expect.poll(async () => (await storedWeek(page)).wakeTimes.mandag).toBe('07:00');
  await page.reload();
  await column(page, 'mandag').getByRole('button', { name: 'See day schedule' }).click();
  await expect(page.getByRole('dialog').getByRole('listitem')).toHaveCount(3);
});

test('completing a day opens its overview; the rating survives a reload', async ({
  page,
  service,
}) => {
  await signInWithWeek(page, service.baseURL, weekWith([dayTask('t1', 'teeth', 'mandag', 0)]));
  const monday = column(page, 'mandag');
  await monday.getByRole('button', { name: 'Start', exact: true }).click();
  // A running card cannot be dragged, and the drag layer marks the whole card
  // aria-disabled, which the click's actionability check reads as a disabled button.
  await monday.getByRole('button', { name: 'End task', exact: true }).click({ force: true });

  const dialog = page.getByRole('dialog', { name: 'Monday — complete' });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText('How was the day?')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Clear rating' })).toHaveCount(0);
  await expect(
    dialog.getByText(/Available after at least 3 completed days \(you have 1\)\./),
  ).toBeVisible();
  await expect(page.locator('.stat-chip', { hasText: 'Teeth' })).toContainText('1/7');

  await dialog.getByRole('radio', { name: '4 stars' }).hover();
  await expect(dialog.getByText('Good day')).toBeVisible();
  await dialog.getByRole('radio', { name: '4 stars' }).click();
  await expect(dialog.getByRole('radio', { name: '4 stars' })).toHaveAttribute(
    'aria-checked',
    'true',
  );
  await page.mouse.move(5, 5);
  await expect(dialog.getByText('Good day')).toBeVisible();
  await screen(page, 'dialogs-day-overview');
  await dialog.getByRole('button', { name: 'Close', exact: true }).click();

  await expect.poll(async () => (await storedWeek(page)).dayHistory.mandag?.rating).toBe(4);
  await page.reload();
  await monday.getByRole('button', { name: 'See day overview' }).click();
  await expect(dialog.getByRole('radio', { name: '4 stars' })).toHaveAttribute(
    'aria-checked',
    'true',
  );
  await expect(dialog.locator('.day-rating__star--filled')).toHaveCount(4);
});

test('the week analysis reports the missing Service endpoint and retries', async ({
  page,
  service,
}) => {
  const now = Date.now();
  const days = [
    completedDay('mandag', ['fitness', 'healthy'], now - 3 * HOUR, 4),
    completedDay('tirsdag', ['healthy', 'teeth'], now - 2 * HOUR),
    completedDay('onsdag', ['work-3h'], now - HOUR),
  ];
  await signInWithWeek(page, service.baseURL, weekWith([], days));
  const requests: unknown[] = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/api/analyze-week')) requests.push(request.postDataJSON());
  });
  await column(page, 'onsdag').getByRole('button', { name: 'See day overview' }).click();
  const overview = page.getByRole('dialog', { name: 'Wednesday — complete' });
  await expect(
    overview.getByText('Eat clean — 2 times (40% of all completed tasks)'),
  ).toBeVisible();
  await overview.getByRole('button', { name: 'Analyze my week with AI' }).click();

  // Whatever the Service says about the path it lacks reaches the user unchanged.
  const direct = await fetch(`${service.baseURL}/api/analyze-week`, { method: 'POST', body: '{}' });
  expect(direct.status).toBe(404);
  const serviceText = ((await direct.json()) as { error: string }).error;
  const analysis = page.getByRole('dialog', { name: 'AI analysis of your week' });
  await expect(analysis.getByText(`Could not load the analysis: ${serviceText}`)).toBeVisible();
  await screen(page, 'dialogs-analysis-error');
  await analysis.getByRole('button', { name: 'Try again' }).click();
  await expect.poll(() => requests.length).toBe(2);
  expect(requests[0]).toMatchObject({
    userId: 'local',
    days: [
      { day: 'mandag', dayLabel: 'Monday', completion_rate: 0.167, day_rating: 4 },
      { day: 'tirsdag', completion_rate: 0.167, day_rating: null },
      { day: 'onsdag', completion_rate: 0.083 },
    ],
  });
  await analysis.getByRole('button', { name: 'Close' }).click();
  await expect(analysis).toHaveCount(0);
  await expect(overview).toBeVisible();
});

test('resetting a week without a completed day greets the fresh week', async ({
  page,
  service,
}) => {
  await signInWithWeek(page, service.baseURL, weekWith([dayTask('f1', 'fitness', 'fredag', 0)]));
  await dock(page).getByRole('button', { name: 'Reset week' }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog.getByRole('heading', { name: 'Reset the week?' })).toBeVisible();
  await screen(page, 'dialogs-reset-confirm');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(column(page, 'fredag').locator('.task-card__title')).toHaveText(['Workout']);

  await dock(page).getByRole('button', { name: 'Reset week' }).click();
  await dialog.getByRole('button', { name: 'Reset and see the weekly analysis' }).click();
  await expect(dialog.getByRole('heading', { name: 'Fresh week — go get it!' })).toBeVisible();
  await screen(page, 'dialogs-reset-fresh');
  await dialog.getByRole('button', { name: 'Close' }).last().click();
  await expect(dialog).toHaveCount(0);
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('12');
  await expect(page.locator('.board-scroll .task-card')).toHaveCount(0);
});

test('resetting with completed days while the Service has no analysis still starts afresh', async ({
  page,
  service,
}) => {
  const now = Date.now();
  const days = [
    completedDay('mandag', ['fitness', 'healthy'], now - 5 * HOUR, 5),
    completedDay('tirsdag', ['teeth'], now - HOUR),
  ];
  await signInWithWeek(page, service.baseURL, weekWith([], days));
  await expect(page.locator('.stat-chip').first()).toBeVisible();
  // Hold the request back until the analysing phase has been checked.
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/api/analyze-week', async (route) => {
    await held;
    await route.continue();
  });
  await dock(page).getByRole('button', { name: 'Reset week' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Reset and see the weekly analysis' }).click();
  await expect(dialog.getByRole('heading', { name: 'Analyzing your week…' })).toBeVisible();
  await expect(dialog.getByRole('progressbar', { name: 'Analyzing' })).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Close' })).toHaveCount(0);
  await screen(page, 'dialogs-reset-analyzing');
  await page.getByTestId('dialog-backdrop').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Escape');
  await expect(dialog.getByRole('heading', { name: 'Analyzing your week…' })).toBeVisible();
  release();
  await expect(dialog.getByRole('heading', { name: 'Fresh week — go get it!' })).toBeVisible();

  await expect.poll(async () => (await storedWeek(page)).completedDays).toEqual([]);
  expect((await storedWeek(page)).dayHistory).toEqual({});
  await dialog.getByRole('button', { name: 'Close' }).last().click();
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('12');
  await expect(page.locator('.board-scroll .task-card')).toHaveCount(0);
});

// The Service does not analyse weeks yet; this answer stands in for one so
// that the report, the template and the analysis dialog can be seen working.
const REPORT = {
  summary: 'Your strongest days started with training before 8.',
  bestDay: {
    dayLabel: 'Monday',
    completionRate: 0.667,
    rating: 4,
    why: 'Training first, then two deep work blocks.',
    taskSequence: [
      { taskType: 'fitness', title: 'Workout' },
      { taskType: 'healthy', title: 'Eat clean' },
    ],
  },
  template: {
    name: '',
    orderedTasks: [
      { taskType: 'fitness', title: 'Workout', suggestedTime: '07:00' },
      { taskType: 'healthy', title: 'Eat clean' },
    ],
  },
};

test('a week report can be kept as a template', async ({ page, service }) => {
  const now = Date.now();
  const days = [
    completedDay('mandag', ['fitness', 'healthy'], now - 3 * HOUR, 4),
    completedDay('tirsdag', ['teeth'], now - 2 * HOUR),
    completedDay('onsdag', ['work-3h'], now - HOUR),
  ];
  await signInWithWeek(page, service.baseURL, weekWith([], days));
  await page.route('**/api/analyze-week', (route) => route.fulfill({ json: REPORT }));

  await column(page, 'mandag').getByRole('button', { name: 'See day overview' }).click();
  await page.getByRole('button', { name: 'Analyze my week with AI' }).click();
  const analysis = page.getByRole('dialog', { name: 'AI analysis of your week' });
  await expect(analysis.getByText('Completion 67%')).toBeVisible();
  await expect(analysis.getByRole('img', { name: '4 out of 5 stars' })).toBeVisible();
  await expect(analysis.getByText('07:00')).toBeVisible();
  await screen(page, 'dialogs-analysis-ready');
  await analysis.getByRole('button', { name: 'Close' }).last().click();
  await page.getByRole('dialog', { name: 'Monday — complete' }).getByLabel('Close').click();

  await dock(page).getByRole('button', { name: 'Reset week' }).click();
  const reset = page.getByRole('dialog');
  await reset.getByRole('button', { name: 'Reset and see the weekly analysis' }).click();
  await expect(reset.getByRole('heading', { name: 'Your week — AI report' })).toBeVisible();
  await expect(reset.getByLabel('Template name')).toHaveValue('My best-day template');
  await reset.getByLabel('Template name').fill('Training Mondays');
  await screen(page, 'dialogs-reset-report');
  await reset.getByRole('button', { name: "Save this day's structure as a template" }).click();
  // "✓ Template saved" shows for 1.5 s, then the dialog closes by itself.
  await expect(reset).toHaveCount(0);

  const templates = JSON.parse(
    (await page.evaluate(() => localStorage.getItem('duz-dashboard-templates'))) ?? '[]',
  ) as { name: string; orderedTasks: unknown[] }[];
  expect(templates[0]).toMatchObject({
    name: 'Training Mondays',
    orderedTasks: REPORT.template.orderedTasks,
  });
  await expect(dock(page).locator('.orbital-dock__count')).toHaveText('12');
});
