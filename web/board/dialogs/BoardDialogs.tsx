import { Suspense, useCallback } from 'react';
import { requestWeekAnalysis } from '../../ai/analysis/request';
import { useWeekAnalysis } from '../../ai/analysis/useWeekAnalysis';
import { dayLabel } from '../../core/week/model';
import type { WeekStore, WeekStoreSnapshot } from '../../core/week/store';
import type { DayId, Task } from '../../core/week/types';
import {
  LazyAddTaskModal,
  LazyDayOverviewModal,
  LazyDayScheduleModal,
  LazyResetWeekConfirmModal,
  LazyWeekAnalysisModal,
} from './lazyDialogs';
import type { WeekResetControls } from './useWeekReset';

type DialogStore = Pick<
  WeekStore,
  'addCustomTask' | 'setWakeTime' | 'setDayRating' | 'clearDayRating' | 'saveTemplate'
>;

export interface BoardDialogsProps {
  store: DialogStore;
  snapshot: Pick<WeekStoreSnapshot, 'week' | 'cardsByColumn' | 'completedDayCount'>;
  scheduleDay: DayId | null;
  overviewDay: DayId | null;
  addOpen: boolean;
  reset: WeekResetControls;
  onCloseSchedule: () => void;
  onCloseOverview: () => void;
  onCloseAddTask: () => void;
}

const NO_TASKS: readonly Task[] = [];
const analyzeLocalWeek = () => requestWeekAnalysis('local');

/**
 * The board's dialogs, each drawn only while open, in stacking order: the
 * week analysis opens above the day overview it was started from.
 */
export function BoardDialogs({
  store,
  snapshot,
  scheduleDay,
  overviewDay,
  addOpen,
  reset,
  onCloseSchedule,
  onCloseOverview,
  onCloseAddTask,
}: BoardDialogsProps) {
  const { week, cardsByColumn, completedDayCount } = snapshot;
  const analysis = useWeekAnalysis(analyzeLocalWeek);
  const overviewRecord = overviewDay ? week.dayHistory[overviewDay] : undefined;
  const rate = useCallback(
    (day: DayId, rating: number) => store.setDayRating(day, rating),
    [store],
  );
  const clearRating = useCallback((day: DayId) => store.clearDayRating(day), [store]);
  const saveWakeTime = useCallback(
    (day: DayId, time: string) => store.setWakeTime(day, time),
    [store],
  );

  return (
    <>
      {overviewDay && overviewRecord && (
        <Suspense fallback={null}>
          <LazyDayOverviewModal
            day={overviewDay}
            dayLabel={dayLabel(overviewDay)}
            record={overviewRecord}
            dayHistory={week.dayHistory}
            completedDayCount={completedDayCount}
            onClose={onCloseOverview}
            onRate={rate}
            onClearRating={clearRating}
            onAnalyzeWeek={analysis.start}
          />
        </Suspense>
      )}
      {analysis.state && (
        <Suspense fallback={null}>
          <LazyWeekAnalysisModal
            state={analysis.state}
            onClose={analysis.close}
            onRetry={analysis.state.kind === 'error' ? analysis.start : undefined}
          />
        </Suspense>
      )}
      {scheduleDay && (
        <Suspense fallback={null}>
          <LazyDayScheduleModal
            day={scheduleDay}
            dayLabel={dayLabel(scheduleDay)}
            tasks={cardsByColumn[scheduleDay] ?? NO_TASKS}
            savedWakeTime={week.wakeTimes[scheduleDay]}
            onClose={onCloseSchedule}
            onSaveWakeTime={saveWakeTime}
          />
        </Suspense>
      )}
      {addOpen && (
        <Suspense fallback={null}>
          <LazyAddTaskModal
            onClose={onCloseAddTask}
            onAdd={(title, duration, column) => store.addCustomTask(title, duration, column)}
          />
        </Suspense>
      )}
      {reset.phase && (
        <Suspense fallback={null}>
          <LazyResetWeekConfirmModal
            phase={reset.phase}
            onCancel={reset.close}
            onClose={reset.close}
            onConfirm={reset.confirm}
            onSaveTemplate={(name, orderedTasks) => store.saveTemplate(name, orderedTasks)}
          />
        </Suspense>
      )}
    </>
  );
}
