import { expect, type Page } from '@playwright/test';
import { catalogueTask, defaultWeek } from '../web/core/week/model';
import type { DayId, DayRecord, Task, TaskType, WeekState } from '../web/core/week/types';
import { createAccount, signIn } from './fixtures';

/** A task of the catalogue placed on a day, in the given position. */
export function dayTask(id: string, type: TaskType, day: DayId, columnOrder: number): Task {
  return { ...catalogueTask(id, type), columnId: day, columnOrder };
}

/** A completed day: its frozen tasks and its record, as the store writes them. */
export function completedDay(
  day: DayId,
  types: TaskType[],
  completedAt: number,
  rating?: number,
): { cards: Task[]; record: DayRecord } {
  const cards = types.map((type, index) => ({
    ...dayTask(`done-${day}-${index}`, type, day, index),
    status: 'completed' as const,
    completedAt: completedAt - 1000 * (types.length - index),
    archived: true,
  }));
  const record: DayRecord = {
    day,
    completedAt,
    tasks: cards.map((card) => ({
      taskType: card.taskType,
      title: card.title,
      duration: card.duration,
      completedAt: card.completedAt,
    })),
    ...(rating ? { rating } : {}),
  };
  return { cards, record };
}

/** The default week with extra tasks and completed days. */
export function weekWith(extra: Task[], days: ReturnType<typeof completedDay>[] = []): WeekState {
  const week = defaultWeek();
  return {
    ...week,
    cards: [...week.cards, ...extra, ...days.flatMap((day) => day.cards)],
    completedDays: days.map((day) => day.record.day),
    dayHistory: Object.fromEntries(days.map((day) => [day.record.day, day.record])),
    updatedAt: Date.now(),
  };
}

/**
 * An account whose finished onboarding chose no preset habit (so the week
 * keeps no keystones) and whose stored week is `planner`; signed in on `page`.
 */
export async function signInWithWeek(page: Page, baseURL: string, planner: WeekState) {
  const account = await createAccount(baseURL, { customHabits: ['Journal'] });
  const response = await fetch(`${baseURL}/api/state`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${account.token}` },
    body: JSON.stringify({ state: { planner, templates: [] } }),
  });
  expect(response.ok).toBe(true);
  await page.goto(`${baseURL}/#login`);
  await signIn(page, account.email, account.password);
  await expect(page.locator('.board')).toBeVisible();
  return account;
}

/** The stored week as the page last wrote it. */
export async function storedWeek(page: Page): Promise<WeekState> {
  const text = await page.evaluate(() => localStorage.getItem('duz-dashboard-v3'));
  return JSON.parse(text ?? 'null') as WeekState;
}
