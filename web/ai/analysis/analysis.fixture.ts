import type { WeekAnalysis } from './types';

/** A complete Service answer, shared by the analysis tests. */
export const analysisAnswer: WeekAnalysis = {
  summary: 'Mornings carried the week.',
  bestDay: {
    dayLabel: 'Wednesday',
    completionRate: 0.8333,
    rating: 4,
    why: 'Training came first.',
    taskSequence: [{ taskType: 'fitness', title: 'Workout' }],
  },
  template: {
    name: 'Strong Wednesday',
    orderedTasks: [{ taskType: 'fitness', title: 'Workout', suggestedTime: '07:00' }],
  },
};
