import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { STORAGE_KEYS } from '../../core/storage';
import { catalogueTask, defaultWeek } from '../../core/week/model';
import { WeekStore } from '../../core/week/store';
import { useWeekStore } from '../../core/week/useWeekStore';
import type { DayId, WeekState } from '../../core/week/types';
import { BoardDialogs } from './BoardDialogs';
import type { WeekResetControls } from './useWeekReset';
// Loaded up front so that the lazily drawn dialogs appear within the queries' wait.
import '../../ai/analysis/WeekAnalysisModal';
import './DayOverviewModal';
import './DayScheduleModal';

const closedReset: WeekResetControls = {
  phase: null,
  open: vi.fn(),
  confirm: vi.fn(),
  close: vi.fn(),
};

function storeWith(week: WeekState) {
  localStorage.setItem(STORAGE_KEYS.week, JSON.stringify(week));
  return new WeekStore({ userId: null, api: { putState: vi.fn(), putStateKeepAlive: vi.fn() } });
}

function Harness({
  store,
  scheduleDay,
  overviewDay,
}: {
  store: WeekStore;
  scheduleDay?: DayId;
  overviewDay?: DayId;
}) {
  const snapshot = useWeekStore(store, (current) => current);
  return (
    <BoardDialogs
      store={store}
      snapshot={snapshot}
      scheduleDay={scheduleDay ?? null}
      overviewDay={overviewDay ?? null}
      addOpen={false}
      reset={closedReset}
      onCloseSchedule={vi.fn()}
      onCloseOverview={vi.fn()}
      onCloseAddTask={vi.fn()}
    />
  );
}

describe('BoardDialogs', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('draws no overview for a day without a record', async () => {
    const store = storeWith(defaultWeek());
    render(<Harness store={store} overviewDay="mandag" />);
    await act(async () => {});
    expect(screen.queryByRole('dialog')).toBeNull();
    store.destroy();
  });

  it("follows the store: the schedule tracks the day's tasks", async () => {
    const week = defaultWeek();
    week.cards.push({ ...catalogueTask('w', 'fitness'), columnId: 'mandag', columnOrder: 0 });
    week.wakeTimes.mandag = '07:00';
    const store = storeWith(week);
    render(<Harness store={store} scheduleDay="mandag" />);
    expect(await screen.findByText('1 tasks scheduled')).toBeInTheDocument();
    act(() => store.addCustomTask('Dentist', '45 min', 'mandag'));
    expect(screen.getByText('2 tasks scheduled')).toBeInTheDocument();
    expect(screen.getAllByRole('listitem').at(-1)).toHaveTextContent('08:30→09:15Dentist');
    store.destroy();
  });

  it('rates through the store and opens the failed analysis above the overview', async () => {
    const fetchMock = vi.fn(() =>
      Promise.resolve(new Response('<h1>Not found</h1>', { status: 404 })),
    );
    vi.stubGlobal('fetch', fetchMock);
    const week = defaultWeek();
    for (const day of ['mandag', 'tirsdag', 'onsdag'] as const) {
      week.completedDays.push(day);
      week.dayHistory[day] = { day, completedAt: Date.now(), tasks: [] };
    }
    const store = storeWith(week);
    const user = userEvent.setup();
    render(<Harness store={store} overviewDay="mandag" />);
    await user.click(await screen.findByRole('radio', { name: '3 stars' }));
    expect(store.getSnapshot().week.dayHistory.mandag?.rating).toBe(3);
    expect(screen.getByText('Okay day')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Analyze my week with AI' }));
    expect(
      await screen.findByText('Could not load the analysis: API responded 404'),
    ).toBeInTheDocument();
    const titles = screen
      .getAllByRole('dialog')
      .map((dialog) => dialog.getAttribute('aria-labelledby'));
    expect(titles).toEqual(['day-overview-title', 'week-analysis-title']);
    expect(fetchMock).toHaveBeenCalledWith(
      '/api/analyze-week',
      expect.objectContaining({ method: 'POST' }),
    );
    store.destroy();
  });
});
