import { loadWeek, readTemplates } from './load';
import { defaultWeek, defaultWeekStats } from './model';
import type { Task, WeekState } from './types';

const NOW = new Date(2026, 0, 7, 12).getTime(); // a Wednesday in 2026-W2
const CURRENT = '2026-W2';

function task(id: string, fields: Partial<Task> = {}): Task {
  return {
    id,
    taskType: 'custom',
    title: id,
    duration: '—',
    columnId: 'backlog',
    status: 'idle',
    ...fields,
  };
}

/** A current-week record with just the given tasks; the repairs add the rest. */
function stored(cards: Task[], fields: Partial<WeekState> = {}): Record<string, unknown> {
  return { weekKey: CURRENT, cards, ...fields };
}

const finishedOnboarding = {
  identity: 'structured',
  habits: ['training'],
  customHabits: [' Read '],
  completed: true,
  completedAt: 1,
};

const ids = (week: WeekState) => week.cards.map((t) => t.id);

describe('loadWeek falls back to the default week', () => {
  it.each([
    ['nothing stored', null],
    ['a number', 42],
    ['a list', []],
    ['no task list', { weekKey: CURRENT }],
    ['a task list that is not a list', { weekKey: CURRENT, cards: 'x' }],
    ['an earlier week', { ...defaultWeek(NOW), weekKey: '2025-W52', cards: [task('old')] }],
    ['a later week', { ...defaultWeek(NOW), weekKey: '2026-W3', cards: [task('new')] }],
  ])('for %s', (_name, value) => {
    expect(loadWeek(value, null, NOW)).toEqual(defaultWeek(NOW));
  });

  it('drops an earlier week with keystones; keystones come back from onboarding', () => {
    const old = {
      ...defaultWeek(NOW),
      weekKey: '2026-W1',
      keystones: [{ id: 'k', taskType: 'run', title: 'Run', duration: '', weeklyTarget: 3 }],
    };
    expect(loadWeek(old, null, NOW)).toEqual(defaultWeek(NOW));

    const week = loadWeek(old, finishedOnboarding, NOW);
    expect(week.keystones?.map((k) => k.id)).toEqual(['preset-training', 'custom-0-read']);
    expect(ids(week)).toEqual(['pool-fitness-1', `sync-${NOW}-custom-0-read-0`]);
    expect(week.weekStats.fitness).toEqual({ done: 0, target: 5 });
    expect(week.weekStats.healthy).toEqual({ done: 0, target: 0 });
  });
});

describe('loadWeek restores keystones from onboarding only when it should', () => {
  it.each([
    ['not finished', { ...finishedOnboarding, completed: false }],
    ['finished without habits', { ...finishedOnboarding, habits: [] }],
    ['damaged', { completed: true, habits: 'training' }],
    ['not an object', 'yes'],
  ])('not when the record is %s', (_name, record) => {
    expect(loadWeek(null, record, NOW).keystones).toBeUndefined();
  });

  it('not when the week already has keystones', () => {
    const keystones = [
      { id: 'settings-1-x', taskType: 'custom', title: 'X', duration: '—', weeklyTarget: 2 },
    ];
    const week = loadWeek(stored([], { keystones } as Partial<WeekState>), finishedOnboarding, NOW);
    expect(week.keystones).toEqual(keystones);
    expect(ids(week)).toEqual([`sync-${NOW}-settings-1-x-0`]);
  });
});

describe('loadWeek repairs a partial week of the current week', () => {
  it('fills counters and maps, and adds the missing daily tasks', () => {
    const week = loadWeek(stored([task('a')]), null, NOW);
    expect(week.weekKey).toBe(CURRENT);
    expect(week.weekStats).toEqual(defaultWeekStats());
    expect(week).toMatchObject({ completedDays: [], wakeTimes: {}, dayHistory: {} });
    expect(ids(week)).toEqual(['a', `bed-${NOW}`, `teeth-${NOW}`, `creatine-${NOW}`]);
    expect(week.cards[1]).toEqual(
      task(`bed-${NOW}`, { taskType: 'bed', title: 'Make the bed', duration: '2–5 min' }),
    );
  });

  it('keeps one teeth task in the pool, any bed task anywhere, and fixes their targets', () => {
    const weekStats = { teeth: { done: 9, target: 14 }, creatine: { done: 2, target: 3 } };
    const week = loadWeek(
      stored(
        [
          task('bed-day', { taskType: 'bed', columnId: 'fredag', columnOrder: 0 }),
          task('t1', { taskType: 'teeth' }),
          task('t2', { taskType: 'teeth' }),
          task('t-day', { taskType: 'teeth', columnId: 'fredag', columnOrder: 1 }),
          task('c1', { taskType: 'creatine' }),
        ],
        { weekStats } as unknown as Partial<WeekState>,
      ),
      null,
      NOW,
    );
    expect(ids(week)).toEqual(['bed-day', 't1', 't-day', 'c1']);
    expect(week.weekStats.teeth).toEqual({ done: 7, target: 7 });
    expect(week.weekStats.creatine).toEqual({ done: 2, target: 7 });
    expect(week.weekStats.fitness).toEqual({ done: 0, target: 5 });
  });

  it('numbers day tasks that lack an order by their place among the day tasks', () => {
    const week = loadWeek(
      stored([
        task('m1', { columnId: 'mandag' }),
        task('p'),
        task('m2', { columnId: 'mandag', columnOrder: 7 }),
        task('m3', { columnId: 'mandag' }),
      ]),
      null,
      NOW,
    );
    expect(week.cards.slice(0, 4).map((t) => t.columnOrder)).toEqual([0, undefined, 7, 2]);
  });

  it('lists completed days from archived tasks and day records, and rebuilds lost day tasks', () => {
    const week = loadWeek(
      stored(
        [task('f', { columnId: 'fredag', columnOrder: 0, status: 'completed', archived: true })],
        {
          completedDays: ['onsdag'],
          dayHistory: {
            mandag: {
              day: 'mandag',
              completedAt: 5,
              tasks: [
                { taskType: 'fitness', title: 'Gym', duration: '1h', completedAt: 4 },
                { taskType: 'custom', title: 'Note', duration: '—' },
              ],
            },
          },
        },
      ),
      null,
      NOW,
    );
    expect(week.completedDays).toEqual(['onsdag', 'fredag', 'mandag']);
    const monday = week.cards.filter((t) => t.columnId === 'mandag');
    expect(monday).toEqual([
      {
        id: 'archived-mandag-fitness-0',
        taskType: 'fitness',
        title: 'Gym',
        duration: '1h',
        columnId: 'mandag',
        columnOrder: 0,
        status: 'completed',
        completedAt: 4,
        archived: true,
      },
      expect.objectContaining({ id: 'archived-mandag-custom-1', columnOrder: 1 }),
    ]);
    expect(monday[1]).not.toHaveProperty('completedAt');
  });

  it('completes tasks whose agent finished, without counting them', () => {
    const week = loadWeek(
      stored([
        task('a', { agentStatus: 'completed' }),
        task('b', { agentStatus: 'completed', completedAt: 3 }),
        task('c', { agentStatus: 'running' }),
      ]),
      null,
      NOW,
    );
    expect(week.cards.slice(0, 3).map((t) => [t.status, t.completedAt])).toEqual([
      ['completed', NOW],
      ['completed', 3],
      ['idle', undefined],
    ]);
    expect(week.weekStats).toEqual(defaultWeekStats());
  });

  it('drops entries that are not tasks and ignores damaged counters', () => {
    const week = loadWeek(
      stored(
        [null, 'x', task('ok')] as unknown as Task[],
        {
          weekStats: { fitness: null, run: { done: 1, target: 2 } },
          wakeTimes: 'bad',
        } as unknown as Partial<WeekState>,
      ),
      null,
      NOW,
    );
    expect(ids(week)[0]).toBe('ok');
    expect(week.weekStats.fitness).toEqual({ done: 0, target: 5 });
    expect(week.weekStats.run).toEqual({ done: 1, target: 2 });
    expect(week.wakeTimes).toEqual({});
  });

  it('drops damaged keystones and day records', () => {
    const week = loadWeek(
      stored([task('p')], {
        keystones: 'x',
        dayHistory: { mandag: 'x', tirsdag: null },
      } as unknown as Partial<WeekState>),
      null,
      NOW,
    );
    expect(week).not.toHaveProperty('keystones');
    expect(week.dayHistory).toEqual({});
    expect(week.completedDays).toEqual([]);
  });

  it('keeps the other stored fields as stored', () => {
    const week = loadWeek(stored([], { updatedAt: 77, wakeTimes: { mandag: '06:00' } }), null, NOW);
    expect(week).toMatchObject({ updatedAt: 77, wakeTimes: { mandag: '06:00' } });
  });
});

describe('readTemplates', () => {
  it.each([null, 'x', { id: 'a' }, 3])('reads %j as no templates', (value) => {
    expect(readTemplates(value)).toEqual([]);
  });

  it('drops invalid entries and keeps the rest in order', () => {
    const good = { id: 'tpl-1', name: 'A', createdAt: 1, orderedTasks: [] };
    const other = { id: 'tpl-2', name: '', createdAt: 2, orderedTasks: [] };
    expect(
      readTemplates([
        good,
        { id: 1, name: 'x', orderedTasks: [] },
        { id: 'y', name: 'y' },
        null,
        other,
      ]),
    ).toEqual([good, other]);
  });
});
