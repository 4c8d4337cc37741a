import { STORAGE_KEYS } from '../../core/storage';
import {
  ANALYSIS_WINDOW_MS,
  INCOMPLETE_ANALYSIS_ERROR,
  analysisErrorMessage,
  buildWeekAnalysisRequest,
  readWeekAnalysis,
  requestWeekAnalysis,
  type AnalysisTransport,
} from './request';
import { analysisAnswer } from './analysis.fixture';

const NOW = Date.UTC(2026, 0, 30, 12);
const HOUR = 60 * 60 * 1000;

function recordTasks(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    taskType: 'healthy',
    title: `Task ${i}`,
    duration: '10–20 min',
    completedAt: NOW - 3 * HOUR + i,
  }));
}

describe('buildWeekAnalysisRequest', () => {
  it('lists the recent completed days earliest first with their rates and ratings', () => {
    const week = {
      weekKey: '2026-W5',
      dayHistory: {
        mandag: { day: 'mandag', completedAt: NOW - 2 * HOUR, tasks: recordTasks(3), rating: 4 },
        onsdag: { day: 'onsdag', completedAt: NOW - 20 * HOUR, tasks: recordTasks(12) },
      },
    };
    const request = buildWeekAnalysisRequest(week, 'local', NOW);
    expect(request).toMatchObject({ userId: 'local', weekKey: '2026-W5', generatedAt: NOW });
    expect(request.days.map((d) => [d.day, d.dayLabel, d.completion_rate, d.day_rating])).toEqual([
      ['onsdag', 'Wednesday', 1, null],
      ['mandag', 'Monday', 0.25, 4],
    ]);
    expect(request.days[1]?.task_sequence[0]).toEqual({
      taskType: 'healthy',
      title: 'Task 0',
      completedAt: NOW - 3 * HOUR,
    });
  });

  it.each([
    [5, 0.417],
    [7, 0.583],
    [12, 1],
    [14, 1],
    [0, 0],
  ])('a record of %i tasks has completion_rate %f', (count, rate) => {
    const week = {
      weekKey: 'k',
      dayHistory: { fredag: { completedAt: NOW, tasks: recordTasks(count) } },
    };
    expect(buildWeekAnalysisRequest(week, 'local', NOW).days[0]?.completion_rate).toBe(rate);
  });

  it('keeps a day completed exactly at the cut-off and drops older or damaged records', () => {
    const week = {
      weekKey: 'k',
      dayHistory: {
        mandag: { completedAt: NOW - ANALYSIS_WINDOW_MS, tasks: [] },
        tirsdag: { completedAt: NOW - ANALYSIS_WINDOW_MS - 1, tasks: [] },
        onsdag: null,
        torsdag: { tasks: [] },
        extra: { completedAt: NOW, tasks: [{ title: 'x', completedAt: 'later' }], rating: '5' },
      },
    };
    const days = buildWeekAnalysisRequest(week, 'local', NOW).days;
    expect(days.map((d) => [d.day, d.dayLabel])).toEqual([
      ['mandag', 'Monday'],
      ['extra', 'extra'],
    ]);
    expect(days[1]).toMatchObject({
      day_rating: null,
      task_sequence: [{ taskType: '', title: 'x', completedAt: null }],
    });
  });

  it.each([null, 'text', [1, 2], { cards: [] }])(
    'sends an empty request without a usable stored week (%j)',
    (stored) => {
      const request = buildWeekAnalysisRequest(stored, 'local', NOW);
      expect(request.weekKey).toBeNull();
      expect(request.days).toEqual([]);
    },
  );
});

describe('readWeekAnalysis', () => {
  it('keeps the fields the dialogs draw', () => {
    expect(readWeekAnalysis({ ...analysisAnswer, extra: true })).toEqual(analysisAnswer);
  });

  it.each([
    ['no best day', { ...analysisAnswer, bestDay: undefined }],
    [
      'no task sequence',
      { ...analysisAnswer, bestDay: { ...analysisAnswer.bestDay, taskSequence: null } },
    ],
    ['no template', { ...analysisAnswer, template: 'x' }],
    ['no ordered tasks', { ...analysisAnswer, template: { name: 'x' } }],
    ['not an object', [analysisAnswer]],
  ])('rejects an answer with %s', (_, body) => {
    expect(readWeekAnalysis(body)).toBeNull();
  });

  it('fills missing texts and a missing rating instead of failing', () => {
    const analysis = readWeekAnalysis({
      bestDay: { taskSequence: [{ title: 'Walk' }, 'junk'] },
      template: { orderedTasks: [{ title: 'Walk', suggestedTime: 7 }] },
    });
    expect(analysis).toEqual({
      summary: '',
      bestDay: {
        dayLabel: '',
        completionRate: 0,
        rating: null,
        why: '',
        taskSequence: [{ taskType: '', title: 'Walk' }],
      },
      template: { name: '', orderedTasks: [{ taskType: '', title: 'Walk' }] },
    });
  });
});

describe('requestWeekAnalysis', () => {
  function transport(response: () => Response | Promise<Response>) {
    const calls: { url: string; init: RequestInit }[] = [];
    const t: AnalysisTransport = {
      baseUrl: 'https://service.test',
      now: () => NOW,
      fetch: (input, init) => {
        calls.push({ url: String(input), init: init ?? {} });
        return Promise.resolve(response());
      },
    };
    return { t, calls };
  }

  it('posts the stored week without a session token and returns the answer', async () => {
    localStorage.setItem(STORAGE_KEYS.week, JSON.stringify({ weekKey: '2026-W5', dayHistory: {} }));
    localStorage.setItem(
      STORAGE_KEYS.auth,
      JSON.stringify({ token: 'secret', user: { id: 1, email: 'a@b' } }),
    );
    const { t, calls } = transport(() => Response.json(analysisAnswer));
    await expect(requestWeekAnalysis('local', undefined, t)).resolves.toEqual(analysisAnswer);
    expect(calls).toHaveLength(1);
    expect(calls[0]?.url).toBe('https://service.test/api/analyze-week');
    expect(calls[0]?.init.method).toBe('POST');
    expect(calls[0]?.init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(String(calls[0]?.init.body))).toEqual({
      userId: 'local',
      weekKey: '2026-W5',
      generatedAt: NOW,
      days: [],
    });
  });

  it.each([
    [
      'the Service error text',
      () => Response.json({ error: 'Model overloaded' }, { status: 500 }),
      'Model overloaded',
    ],
    [
      'the status for an HTML page',
      () => new Response('<h1>Not found</h1>', { status: 404 }),
      'API responded 404',
    ],
    [
      'the status for an empty error',
      () => Response.json({ error: '' }, { status: 502 }),
      'API responded 502',
    ],
    ['an incomplete answer', () => Response.json({ summary: 'x' }), INCOMPLETE_ANALYSIS_ERROR],
  ])('fails with %s', async (_, response, message) => {
    const { t } = transport(response);
    await expect(requestWeekAnalysis('local', undefined, t)).rejects.toThrow(message);
  });

  it('fails with the parser message for an unreadable success body', async () => {
    const { t } = transport(() => new Response('{oops', { status: 200 }));
    const failure = await requestWeekAnalysis('local', undefined, t).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SyntaxError);
  });
});

describe('analysisErrorMessage', () => {
  it.each([
    [new Error('Failed to fetch'), 'Failed to fetch'],
    [new Error(''), 'Unknown error. Try again in a moment.'],
    [undefined, 'Unknown error. Try again in a moment.'],
    ['plain', 'plain'],
  ])('%s reads %j', (error, message) => {
    expect(analysisErrorMessage(error)).toBe(message);
  });
});
