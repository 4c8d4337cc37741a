import { STORAGE_KEYS } from '../storage';
import type { OnboardingRecord } from '../week/types';
import { completeOnboarding } from './onboardingCompletion';

describe('completing onboarding', () => {
  const result: OnboardingRecord = {
    identity: 'structured',
    habits: ['training', 'reading'],
    customHabits: ['Read 20 pages', '  '],
    completedAt: 1_700_000_000_000,
  };

  it('stores the record and a first week with one pool task per habit, even when sending fails', async () => {
    const send = vi.fn(() => Promise.reject(new Error('offline')));
    const record = completeOnboarding(result, send);
    expect(record).toEqual({ ...result, completed: true });
    expect(JSON.parse(localStorage.getItem(STORAGE_KEYS.onboarding) ?? 'null')).toEqual(record);

    const week = JSON.parse(localStorage.getItem(STORAGE_KEYS.week) ?? 'null') as {
      keystones: unknown[];
      cards: { columnId: string }[];
      updatedAt: number;
    };
    expect(week.keystones).toHaveLength(3);
    expect(week.cards).toHaveLength(3);
    expect(week.cards.every((card) => card.columnId === week.cards[0]?.columnId)).toBe(true);
    expect(typeof week.updatedAt).toBe('number');

    expect(send).toHaveBeenCalledWith({
      onboarding: record,
      state: { planner: week, templates: [] },
    });
    await Promise.resolve();
  });
});
