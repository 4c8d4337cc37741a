import { useCallback, useMemo, useState } from 'react';
import { DAYS, todayDayId } from '../core/week/model';
import type { WeekStore } from '../core/week/store';
import type { DayId, Task } from '../core/week/types';
import { useWeekStore } from '../core/week/useWeekStore';
import { DayCompleteBanner } from './Banners';
import { BoardHeader } from './BoardHeader';
import { RunningClockContext } from './cards/runningClock';
import type { CardActions } from './cards/TaskCard';
import { DayColumn } from './columns/DayColumn';
import { BoardDialogs } from './dialogs/BoardDialogs';
import { useWeekReset } from './dialogs/useWeekReset';
import { BoardDndContext } from './dnd/BoardDndContext';
import type { DropAction } from './dnd/dropRules';
import { userInitials } from './initials';
import { OrbitalDock } from './orbit/OrbitalDock';
import { HeaderStats } from './stats/HeaderStats';
import { useBoardStore } from './useBoardStore';
import { useRunningTick } from './useRunningTick';
import '../styles/board.css';

export interface BoardProps {
  userId: number;
  userEmail: string;
  onLogout(): void;
}

/** The main screen: the week store of the signed-in user drawn as the pool and seven days. */
export default function Board({ userId, userEmail, onLogout }: BoardProps) {
  const store = useBoardStore(userId);
  if (!store) return null;
  return <BoardView store={store} userEmail={userEmail} onLogout={onLogout} />;
}

const DAY_SUBTITLE = "Today's plan — drop tasks here";
const NO_TASKS: readonly Task[] = [];

interface BoardViewProps {
  store: WeekStore;
  userEmail: string;
  onLogout(): void;
}

export function BoardView({ store, userEmail, onLogout }: BoardViewProps) {
  const snapshot = useWeekStore(store, (current) => current);
  const { week, cardsByColumn, completedDayCount, dayJustCompleted, dayJustCompletedLabel } =
    snapshot;

  const [dragging, setDragging] = useState<Task | null>(null);
  // Dialogs of the board; each is drawn only while open.
  const [scheduleDay, setScheduleDay] = useState<DayId | null>(null);
  const [overviewDay, setOverviewDay] = useState<DayId | null>(null);
  const [addOpen, setAddOpen] = useState(false);
  const reset = useWeekReset(() => store.summarizeAndResetWeek());

  const actions = useMemo<CardActions>(
    () => ({
      start: (id) => store.startTask(id),
      end: (id) => store.endTask(id),
      reset: (id) => store.resetTask(id),
      returnToPool: (id) => store.returnToBacklog(id),
      remove: (id) => store.removeCard(id),
    }),
    [store],
  );
  const startNewDay = useCallback(() => store.startNewDay(), [store]);
  const openAddTask = useCallback(() => setAddOpen(true), []);
  const closeAddTask = useCallback(() => setAddOpen(false), []);
  const closeSchedule = useCallback(() => setScheduleDay(null), []);
  const closeOverview = useCallback(() => setOverviewDay(null), []);
  const requestReset = reset.open;
  const onDrop = useCallback(
    (action: DropAction) =>
      action.kind === 'reorder'
        ? store.reorderInColumn(action.taskId, action.targetTaskId)
        : store.moveCard(action.taskId, action.column),
    [store],
  );

  // A just-completed day opens its overview by itself.
  const [seenCompletedDay, setSeenCompletedDay] = useState(dayJustCompleted);
  if (dayJustCompleted !== seenCompletedDay) {
    setSeenCompletedDay(dayJustCompleted);
    if (dayJustCompleted) setOverviewDay(dayJustCompleted);
  }

  const backlog = cardsByColumn.backlog;
  const pool = useMemo(() => backlog.filter((task) => !task.archived), [backlog]);
  const anyRunning = week.cards.some((task) => task.status === 'in_progress');
  const now = useRunningTick(anyRunning);
  const initials = useMemo(() => userInitials(userEmail), [userEmail]);
  const today = todayDayId();
  const draggingColumn = dragging?.columnId ?? null;

  return (
    <div className="board">
      <BoardHeader
        stats={
          <HeaderStats weekStats={week.weekStats} keystones={week.keystones} cards={week.cards} />
        }
      />
      {dayJustCompletedLabel && <DayCompleteBanner dayLabel={dayJustCompletedLabel} />}
      <main className="main">
        <div className="main__aurora" aria-hidden>
          <span className="main__aurora-layer main__aurora-layer--a" />
          <span className="main__aurora-layer main__aurora-layer--b" />
        </div>
        <RunningClockContext.Provider value={now}>
          <BoardDndContext
            tasks={week.cards}
            dragging={dragging}
            onDraggingChange={setDragging}
            onDrop={onDrop}
            actions={actions}
          >
            <div className="board-layout">
              <OrbitalDock
                pool={pool}
                draggingId={draggingColumn === 'backlog' ? (dragging?.id ?? null) : null}
                actions={actions}
                completedDayCount={completedDayCount}
                onAddCustom={openAddTask}
                onResetWeek={requestReset}
                onStartNewDay={startNewDay}
                email={userEmail}
                onLogout={onLogout}
                initials={initials}
              />
              <div className="board-days">
                <div className="board-scroll">
                  {DAYS.map((day) => (
                    <DayColumn
                      key={day.id}
                      dayId={day.id}
                      title={day.label}
                      subtitle={DAY_SUBTITLE}
                      tasks={cardsByColumn[day.id] ?? NO_TASKS}
                      draggingId={draggingColumn === day.id ? (dragging?.id ?? null) : null}
                      actions={actions}
                      listedComplete={week.completedDays.includes(day.id)}
                      isToday={day.id === today}
                      onViewSchedule={setScheduleDay}
                      onViewDayOverview={setOverviewDay}
                    />
                  ))}
                </div>
              </div>
            </div>
          </BoardDndContext>
        </RunningClockContext.Provider>
      </main>
      <BoardDialogs
        store={store}
        snapshot={snapshot}
        scheduleDay={scheduleDay}
        overviewDay={overviewDay}
        addOpen={addOpen}
        reset={reset}
        onCloseSchedule={closeSchedule}
        onCloseOverview={closeOverview}
        onCloseAddTask={closeAddTask}
      />
    </div>
  );
}
