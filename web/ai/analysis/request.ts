import { apiClient } from '../../core/api/ApiClient';
import { dayLabel } from '../../core/week/model';
import { readJson, STORAGE_KEYS } from '../../core/storage';
import type { AnalysisTemplateTask, AnalyzedDay, WeekAnalysis, WeekAnalysisRequest } from './types';

/** Days completed longer ago than this are left out of the analysis. */
export const ANALYSIS_WINDOW_MS = 7 * 24 * 60 * 60 * 1000;
/** Tasks in the default To-do pool: a day with this many tasks counts as fully done. */
const FULL_DAY_TASKS = 12;

export const UNKNOWN_ANALYSIS_ERROR = 'Unknown error. Try again in a moment.';
export const INCOMPLETE_ANALYSIS_ERROR =
  'The analysis came back incomplete. Try again in a moment.';

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function analyzedDay(key: string, record: Json & { completedAt: number }): AnalyzedDay {
  const tasks = Array.isArray(record.tasks) ? record.tasks.filter(isObject) : [];
  return {
    day: key,
    dayLabel: dayLabel(key),
    completedAt: record.completedAt,
    task_sequence: tasks.map((task) => ({
      taskType: text(task.taskType),
      title: text(task.title),
      completedAt: typeof task.completedAt === 'number' ? task.completedAt : null,
    })),
    completion_rate: Math.round(Math.min(tasks.length / FULL_DAY_TASKS, 1) * 1000) / 1000,
    day_rating: typeof record.rating === 'number' ? record.rating : null,
  };
}

/**
 * The request body from the stored week (as read from local storage, or null):
 * the days completed within the last seven days, earliest first.
 */
export function buildWeekAnalysisRequest(
  storedWeek: unknown,
  userId: string,
  now: number,
): WeekAnalysisRequest {
  const week = isObject(storedWeek) ? storedWeek : null;
  const history = week && isObject(week.dayHistory) ? week.dayHistory : {};
  const cutOff = now - ANALYSIS_WINDOW_MS;
  const days = Object.entries(history)
    .filter((entry): entry is [string, Json & { completedAt: number }] => {
      const record = entry[1];
      return (
        isObject(record) && typeof record.completedAt === 'number' && record.completedAt >= cutOff
      );
    })
    .sort(([, a], [, b]) => a.completedAt - b.completedAt)
    .map(([key, record]) => analyzedDay(key, record));
  return {
    userId,
    weekKey: week && typeof week.weekKey === 'string' ? week.weekKey : null,
    generatedAt: now,
    days,
  };
}

function tasksOf(value: unknown): AnalysisTemplateTask[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isObject).map((item) => {
    const task: AnalysisTemplateTask = { taskType: text(item.taskType), title: text(item.title) };
    if (typeof item.suggestedTime === 'string') task.suggestedTime = item.suggestedTime;
    return task;
  });
}

/**
 * Reads an answer into the shape the dialogs draw, or null when it lacks the
 * best day, its task list, the template or the template's task list: such an
 * answer cannot be shown and counts as a failed analysis.
 */
export function readWeekAnalysis(body: unknown): WeekAnalysis | null {
  if (!isObject(body) || !isObject(body.bestDay) || !isObject(body.template)) return null;
  const { bestDay, template } = body;
  if (!Array.isArray(bestDay.taskSequence) || !Array.isArray(template.orderedTasks)) return null;
  const rate = Number(bestDay.completionRate);
  return {
    summary: text(body.summary),
    bestDay: {
      dayLabel: text(bestDay.dayLabel),
      completionRate: Number.isFinite(rate) ? rate : 0,
      rating: typeof bestDay.rating === 'number' ? bestDay.rating : null,
      why: text(bestDay.why),
      taskSequence: tasksOf(bestDay.taskSequence).map(({ taskType, title }) => ({
        taskType,
        title,
      })),
    },
    template: { name: text(template.name), orderedTasks: tasksOf(template.orderedTasks) },
  };
}

export interface AnalysisTransport {
  fetch: typeof fetch;
  baseUrl: string;
  storage?: Storage | null;
  now: () => number;
}

const pageTransport = (): AnalysisTransport => ({
  fetch: (input, init) => globalThis.fetch(input, init),
  baseUrl: apiClient.baseUrl,
  now: Date.now,
});

async function failureMessage(response: Response): Promise<string> {
  try {
    const body = (await response.json()) as unknown;
    if (isObject(body) && typeof body.error === 'string' && body.error !== '') return body.error;
  } catch {
    // Not JSON (a proxy's HTML page, an empty body): the status says enough.
  }
  return `API responded ${response.status}`;
}

/**
 * Asks the Service to analyse the week as stored locally. The call carries no
 * session token and does not go through the API client: a failure here must
 * never end the session. Fails with an Error whose message is for the user.
 */
export async function requestWeekAnalysis(
  userId: string,
  signal?: AbortSignal,
  transport: AnalysisTransport = pageTransport(),
): Promise<WeekAnalysis> {
  const stored = readJson(STORAGE_KEYS.week, transport.storage);
  const body = buildWeekAnalysisRequest(stored, userId, transport.now());
  const response = await transport.fetch(`${transport.baseUrl}/api/analyze-week`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    signal,
  });
  if (!response.ok) throw new Error(await failureMessage(response));
  const analysis = readWeekAnalysis((await response.json()) as unknown);
  if (!analysis) throw new Error(INCOMPLETE_ANALYSIS_ERROR);
  return analysis;
}

/** The text shown for a failed analysis. */
export function analysisErrorMessage(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message === '' ? UNKNOWN_ANALYSIS_ERROR : message;
}

/** How long the week reset waits for the analysis before it starts the fresh week without it. */
export const RESET_ANALYSIS_TIMEOUT_MS = 90_000;

/**
 * The analysis the week store asks for while resetting the week. The reset
 * dialog cannot be left while it waits, so the wait is bounded; running out
 * of time counts as a failed analysis.
 */
export function analyzeWeekForReset(userId: string): Promise<WeekAnalysis> {
  return requestWeekAnalysis(userId, AbortSignal.timeout(RESET_ANALYSIS_TIMEOUT_MS));
}
