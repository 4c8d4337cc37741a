import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { STORAGE_KEYS } from '../core/storage';
import { defaultWeek } from '../core/week/model';
import { WeekStore } from '../core/week/store';
import type { DayId, Task, WeekState } from '../core/week/types';
import { BoardView } from './Board';
import { makeTask } from './taskFixture';

// Count how often each day column draws: the column computes its summary on every draw.
const columnDraws = vi.hoisted(() => new Map<string, number>());
vi.mock('./columns/columnSummary', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./columns/columnSummary')>();
  return {
    ...actual,
    summarizeColumn: (tasks: readonly Task[], listed: boolean) => {
      const day = tasks[0]?.columnId ?? 'empty';
      columnDraws.set(day, (columnDraws.get(day) ?? 0) + 1);
      return actual.summarizeColumn(tasks, listed);
    },
  };
});

const DAYS: DayId[] = ['mandag', 'tirsdag', 'onsdag', 'torsdag', 'fredag', 'loerdag', 'soendag'];

function storedWeek(cards: Task[]): WeekState {
  return { ...defaultWeek(), cards, keystones: [] };
}

function renderBoard(cards: Task[]) {
  localStorage.setItem(STORAGE_KEYS.week, JSON.stringify(storedWeek(cards)));
  const store = new WeekStore({
    userId: null,
    api: { putState: () => Promise.resolve(), putStateKeepAlive: () => {} },
  });
  const view = render(
    <BoardView store={store} userEmail="anna.berg@example.com" onLogout={vi.fn()} />,
  );
  return { store, ...view };
}

function column(day: string) {
  return within(document.getElementById(`column-${day}`) as HTMLElement);
}

describe('Board', () => {
  beforeEach(() => {
    localStorage.clear();
    columnDraws.clear();
  });

  it('redraws only the column whose tasks changed', () => {
    const cards = [
      makeTask('pool-1'),
      ...DAYS.map((day, index) =>
        makeTask(`task-${day}`, { columnId: day, columnOrder: 0, title: `Task ${index}` }),
      ),
    ];
    const { unmount, store } = renderBoard(cards);
    columnDraws.clear();

    fireEvent.click(column('onsdag').getByRole('button', { name: 'Start' }));
    expect(column('onsdag').getByText(/In progress/)).toBeInTheDocument();
    expect(Object.fromEntries(columnDraws)).toEqual({ onsdag: 1 });

    columnDraws.clear();
    fireEvent.click(column('fredag').getByRole('button', { name: 'Return' }));
    expect(Object.fromEntries(columnDraws)).toEqual({ empty: 1 });
    unmount();
    store.destroy();
  });

  it('ending the last open task of a day completes it and refills the pool', () => {
    const { store, unmount } = renderBoard([
      makeTask('a', { columnId: 'tirsdag', columnOrder: 0, status: 'completed', completedAt: 1 }),
      makeTask('b', { columnId: 'tirsdag', columnOrder: 1, status: 'in_progress', startedAt: 1 }),
    ]);
    fireEvent.click(column('tirsdag').getByRole('button', { name: 'End task' }));

    expect(document.querySelector('.day-complete-banner')).toHaveTextContent(
      'Tuesday complete! Cards stay in the column — a fresh set is ready in To do.',
    );
    expect(column('tirsdag').getByText('Complete')).toBeInTheDocument();
    expect(column('tirsdag').getByRole('button', { name: /See day overview/ })).toBeInTheDocument();
    expect(column('tirsdag').queryByRole('button', { name: /Undo|Return/ })).toBeNull();
    // The three daily basics added at load, then the twelve of the fresh set.
    expect(document.querySelector('.orbital-dock__count')).toHaveTextContent('15');
    expect(document.querySelector('.orbital-core__value')).toHaveTextContent('1');
    act(() => store.destroy());
    unmount();
  });

  it('shows the empty pool and the initials of the user', () => {
    const { store, unmount } = renderBoard([makeTask('a', { columnId: 'mandag', columnOrder: 0 })]);
    // Loading adds the daily basics to the pool; schedule them too.
    act(() => {
      for (const task of store.getSnapshot().cardsByColumn.backlog)
        store.moveCard(task.id, 'soendag');
    });
    expect(screen.getByText('Every task is scheduled across the week')).toBeInTheDocument();
    expect(screen.getByText('AB')).toBeInTheDocument();
    expect(screen.getByTitle('anna.berg@example.com')).toBeInTheDocument();
    unmount();
    store.destroy();
  });
});
