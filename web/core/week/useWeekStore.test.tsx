import { act, render, screen } from '@testing-library/react';
import { Profiler, type ProfilerOnRenderCallback } from 'react';
import { STORAGE_KEYS } from '../storage';
import { WeekStore, type WeekStoreSnapshot } from './store';
import { useWeekStore } from './useWeekStore';
import type { ColumnId } from './types';

function makeStore() {
  localStorage.removeItem(STORAGE_KEYS.week);
  return new WeekStore({
    userId: null,
    api: { putState: () => Promise.resolve(), putStateKeepAlive: () => undefined },
  });
}

/** Renders per view, counted by React's profiler. */
let renders: Record<string, number> = {};
const countRender: ProfilerOnRenderCallback = (id) => {
  renders = { ...renders, [id]: (renders[id] ?? 0) + 1 };
};

function Column({ store, column }: { store: WeekStore; column: ColumnId }) {
  const tasks = useWeekStore(store, (s) => s.cardsByColumn[column]);
  return <p data-testid={column}>{tasks.map((t) => t.title).join(', ')}</p>;
}

const sameCounts = (a: number[], b: number[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);
const countsOf = (s: WeekStoreSnapshot) => [s.completedDayCount, s.week.cards.length];

function Counts({ store }: { store: WeekStore }) {
  // A fresh array on every call: equal contents must not re-render.
  const [days, tasks] = useWeekStore(store, countsOf, sameCounts);
  return <p data-testid="counts">{`${days}/${tasks}`}</p>;
}

describe('useWeekStore', () => {
  it('re-renders a view only when what it selects changes', () => {
    const store = makeStore();
    renders = {};
    render(
      <>
        {(['backlog', 'mandag', 'fredag'] as const).map((column) => (
          <Profiler key={column} id={column} onRender={countRender}>
            <Column store={store} column={column} />
          </Profiler>
        ))}
        <Profiler id="counts" onRender={countRender}>
          <Counts store={store} />
        </Profiler>
      </>,
    );
    expect(renders).toEqual({ backlog: 1, mandag: 1, fredag: 1, counts: 1 });

    act(() => store.moveCard('pool-fitness-1', 'mandag'));
    expect(screen.getByTestId('mandag')).toHaveTextContent('Workout');
    expect(renders).toEqual({ backlog: 2, mandag: 2, fredag: 1, counts: 1 });

    act(() => store.setWakeTime('mandag', '06:00'));
    expect(renders).toEqual({ backlog: 2, mandag: 2, fredag: 1, counts: 1 });

    act(() => store.addCustomTask('Call', '', 'backlog'));
    expect(renders).toEqual({ backlog: 3, mandag: 2, fredag: 1, counts: 2 });
    expect(screen.getByTestId('counts')).toHaveTextContent('0/13');
    store.destroy();
  });
});
