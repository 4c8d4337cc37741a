/** One completed day as the week analysis receives it. */
export interface AnalyzedDay {
  day: string;
  dayLabel: string;
  completedAt: number;
  task_sequence: { taskType: string; title: string; completedAt: number | null }[];
  completion_rate: number;
  day_rating: number | null;
}

/** Body of `POST /api/analyze-week`; the field names mix two styles on purpose (the Service reads them so). */
export interface WeekAnalysisRequest {
  userId: string;
  weekKey: string | null;
  generatedAt: number;
  days: AnalyzedDay[];
}

export interface AnalysisTask {
  taskType: string;
  title: string;
}

export interface AnalysisTemplateTask extends AnalysisTask {
  suggestedTime?: string;
}

/** The Service's week analysis, as far as the front end reads it. */
export interface WeekAnalysis {
  summary: string;
  bestDay: {
    dayLabel: string;
    /** A fraction 0 … 1. */
    completionRate: number;
    rating: number | null;
    why: string;
    taskSequence: AnalysisTask[];
  };
  template: {
    name: string;
    orderedTasks: AnalysisTemplateTask[];
  };
}

/** What the week analysis dialog shows; no state means it is closed. */
export type AnalysisState =
  { kind: 'loading' } | { kind: 'error'; message: string } | { kind: 'ready'; data: WeekAnalysis };
