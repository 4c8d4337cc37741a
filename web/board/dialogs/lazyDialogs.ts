import { lazy } from 'react';

// Each dialog's code is fetched the first time it opens.
export const LazyAddTaskModal = lazy(() =>
  import('./AddTaskModal').then((module) => ({ default: module.AddTaskModal })),
);
export const LazyDayScheduleModal = lazy(() =>
  import('./DayScheduleModal').then((module) => ({ default: module.DayScheduleModal })),
);
export const LazyDayOverviewModal = lazy(() =>
  import('./DayOverviewModal').then((module) => ({ default: module.DayOverviewModal })),
);
export const LazyResetWeekConfirmModal = lazy(() =>
  import('./ResetWeekConfirmModal').then((module) => ({ default: module.ResetWeekConfirmModal })),
);
export const LazyWeekAnalysisModal = lazy(() =>
  import('../../ai/analysis/WeekAnalysisModal').then((module) => ({
    default: module.WeekAnalysisModal,
  })),
);
