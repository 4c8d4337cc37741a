import { defaultWeekStats } from './model';
import * as ops from './operations';
import type { Task, WeekState } from './types';

const NOW = 1_000_000;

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

/**
 * Pool: a one-off and a workout. Monday: an open task, a completed one and a
 * running one. Tuesday: a completed workout. Wednesday: completed and frozen.
 */
function fixture(): WeekState {
  const weekStats = defaultWeekStats();
  weekStats.stretch = { done: 1, target: 7 };
  weekStats.fitness = { done: 1, target: 5 };
  return {
    weekKey: '2026-W2',
    cards: [
      task('pool-a'),
      task('pool-fit', { taskType: 'fitness' }),
      task('mon-1', { taskType: 'healthy', columnId: 'mandag', columnOrder: 0 }),
      task('mon-2', {
        taskType: 'stretch',
        columnId: 'mandag',
        columnOrder: 1,
        status: 'completed',
        startedAt: 8,
        completedAt: 10,
      }),
      task('mon-run', {
        taskType: 'run',
        columnId: 'mandag',
        columnOrder: 2,
        status: 'in_progress',
        startedAt: 5,
      }),
      task('tue-fit', {
        taskType: 'fitness',
        columnId: 'tirsdag',
        columnOrder: 0,
        status: 'completed',
        completedAt: 20,
      }),
      task('wed-bed', {
        taskType: 'bed',
        columnId: 'onsdag',
        columnOrder: 0,
        status: 'completed',
        completedAt: 30,
        archived: true,
      }),
    ],
    completedDays: ['onsdag'],
    weekStats,
    wakeTimes: {},
    dayHistory: {
      onsdag: {
        day: 'onsdag',
        completedAt: 31,
        tasks: [{ taskType: 'bed', title: 'wed-bed', duration: '—', completedAt: 30 }],
      },
    },
  };
}

const byId = (week: WeekState, id: string) => week.cards.find((t) => t.id === id);

describe('guards: a failed guard returns the very same week', () => {
  const cases: [string, (week: WeekState) => WeekState][] = [
    ['moveCard of a missing task', (w) => ops.moveCard(w, 'nope', 'mandag')],
    ['moveCard of an archived task', (w) => ops.moveCard(w, 'wed-bed', 'backlog')],
    ['moveCard into its own column', (w) => ops.moveCard(w, 'mon-1', 'mandag')],
    ['moveCard of a running task', (w) => ops.moveCard(w, 'mon-run', 'fredag')],
    ['moveCard of a second workout onto a day', (w) => ops.moveCard(w, 'pool-fit', 'tirsdag')],
    ['reorderInColumn with a missing task', (w) => ops.reorderInColumn(w, 'mon-1', 'nope')],
    ['reorderInColumn onto an archived task', (w) => ops.reorderInColumn(w, 'mon-1', 'wed-bed')],
    ['reorderInColumn onto itself', (w) => ops.reorderInColumn(w, 'mon-1', 'mon-1')],
    ['reorderInColumn across columns', (w) => ops.reorderInColumn(w, 'mon-1', 'tue-fit')],
    ['reorderInColumn in the pool', (w) => ops.reorderInColumn(w, 'pool-a', 'pool-fit')],
    ['startTask of an archived task', (w) => ops.startTask(w, 'wed-bed', NOW)],
    ['startTask of a missing task', (w) => ops.startTask(w, 'nope', NOW)],
    ['endTask of a missing task', (w) => ops.endTask(w, 'nope', NOW)],
    ['endTask of an archived task', (w) => ops.endTask(w, 'wed-bed', NOW)],
    ['endTask of a completed task', (w) => ops.endTask(w, 'mon-2', NOW)],
    ['resetTask of a missing task', (w) => ops.resetTask(w, 'nope')],
    ['resetTask of an archived task', (w) => ops.resetTask(w, 'wed-bed')],
    ['resetTask of an open task', (w) => ops.resetTask(w, 'mon-1')],
    ['returnToBacklog of a missing task', (w) => ops.returnToBacklog(w, 'nope')],
    ['returnToBacklog of an archived task', (w) => ops.returnToBacklog(w, 'wed-bed')],
    ['returnToBacklog of a pool task', (w) => ops.returnToBacklog(w, 'pool-a')],
    ['returnToBacklog of a running task', (w) => ops.returnToBacklog(w, 'mon-run')],
    ['setDayRating of a day without a record', (w) => ops.setDayRating(w, 'mandag', 3)],
    ['clearDayRating of a day without a record', (w) => ops.clearDayRating(w, 'mandag')],
    ['removeCard of a missing task', (w) => ops.removeCard(w, 'nope')],
    ['removeCard of an archived task', (w) => ops.removeCard(w, 'wed-bed')],
    ['setCardGhostAgent of a missing task', (w) => ops.setCardGhostAgent(w, 'nope', {}, NOW)],
    ['applyAIPlan placing nothing', (w) => ops.applyAIPlan(w, 'fredag', ['mon-1', 'nope']).week],
  ];

  it.each(cases)('%s', (_name, operation) => {
    const week = fixture();
    const snapshot = structuredClone(week);
    expect(operation(week)).toBe(week);
    expect(week).toEqual(snapshot);
  });
});

describe('moving tasks', () => {
  it('moveCard appends to the day and resets the task without touching counters', () => {
    const week = ops.moveCard(fixture(), 'mon-2', 'tirsdag');
    expect(byId(week, 'mon-2')).toEqual(
      task('mon-2', { taskType: 'stretch', columnId: 'tirsdag', columnOrder: 1 }),
    );
    expect(week.weekStats.stretch.done).toBe(1);
  });

  it('moveCard to the pool drops the column order', () => {
    const week = ops.moveCard(fixture(), 'mon-1', 'backlog');
    expect(byId(week, 'mon-1')).toEqual(task('mon-1', { taskType: 'healthy' }));
  });

  it('moveCard lets a workout onto a day whose only workout is frozen', () => {
    const start = fixture();
    start.cards.push(task('wed-fit', { taskType: 'fitness', columnId: 'onsdag', archived: true }));
    const week = ops.moveCard(start, 'pool-fit', 'onsdag');
    expect(byId(week, 'pool-fit')).toMatchObject({ columnId: 'onsdag', columnOrder: 1 });
  });

  it('reorderInColumn moves to the index of the task dropped on and renumbers', () => {
    const start = fixture();
    const week = ops.reorderInColumn(start, 'mon-1', 'mon-run');
    const monday = week.cards.filter((t) => t.columnId === 'mandag');
    expect(monday.map((t) => [t.id, t.columnOrder])).toEqual([
      ['mon-1', 2],
      ['mon-2', 0],
      ['mon-run', 1],
    ]);
    expect(byId(week, 'pool-a')).toBe(byId(start, 'pool-a'));
  });

  it('reorderInColumn leaves archived tasks their order', () => {
    const start = fixture();
    start.cards.push(task('wed-2', { columnId: 'onsdag', columnOrder: 1 }));
    start.cards.push(task('wed-3', { columnId: 'onsdag', columnOrder: 2 }));
    const week = ops.reorderInColumn(start, 'wed-3', 'wed-2');
    expect(['wed-bed', 'wed-2', 'wed-3'].map((id) => byId(week, id)?.columnOrder)).toEqual([
      0, 1, 0,
    ]);
  });

  it('returnToBacklog resets a completed task and keeps its counter', () => {
    const week = ops.returnToBacklog(fixture(), 'mon-2');
    expect(byId(week, 'mon-2')).toEqual(task('mon-2', { taskType: 'stretch' }));
    expect(week.weekStats.stretch.done).toBe(1);
  });
});

describe('starting and ending tasks', () => {
  it('startTask marks the task running from now', () => {
    const week = ops.startTask(fixture(), 'pool-a', NOW);
    expect(byId(week, 'pool-a')).toMatchObject({ status: 'in_progress', startedAt: NOW });
  });

  it('ending a pool task raises its counter but completes no day', () => {
    const week = ops.endTask(fixture(), 'pool-fit', NOW);
    expect(byId(week, 'pool-fit')).toMatchObject({ status: 'completed', completedAt: NOW });
    expect(week.weekStats.fitness.done).toBe(2);
    expect(week.completedDays).toEqual(['onsdag']);
  });

  it.each([
    ['fitness', { done: 5, target: 9 }, 5],
    ['fitness', { done: 4, target: 9 }, 5],
    ['healthy', { done: 3, target: 3 }, 3],
    ['healthy', { done: 0, target: 0 }, 0],
    ['run', { done: 1, target: 2 }, 2],
  ] as const)('ending a %s task with counter %j leaves done at %d', (type, counter, done) => {
    const start = fixture();
    start.weekStats[type] = { ...counter };
    const week = ops.endTask(start, 'pool-a', NOW);
    expect(week.weekStats).toEqual(start.weekStats); // a custom task counts nowhere
    const typed = { ...start, cards: [...start.cards, task('t', { taskType: type })] };
    expect(ops.endTask(typed, 't', NOW).weekStats[type]).toEqual({ ...counter, done });
  });

  it('resetTask undoes a completion and lowers the counter, never below 0', () => {
    const week = ops.resetTask(fixture(), 'mon-2');
    expect(byId(week, 'mon-2')).toEqual(
      task('mon-2', { taskType: 'stretch', columnId: 'mandag', columnOrder: 1 }),
    );
    expect(week.weekStats.stretch.done).toBe(0);
    expect(ops.resetTask(week, 'tue-fit').weekStats.fitness.done).toBe(0);
    expect(ops.resetTask(ops.resetTask(fixture(), 'tue-fit'), 'mon-2').weekStats.fitness.done).toBe(
      0,
    );
  });

  it('ending the last open task of a day completes the day', () => {
    const start = ops.endTask(fixture(), 'mon-1', NOW); // mon-run still runs
    expect(start.completedDays).toEqual(['onsdag']);
    const week = ops.endTask(start, 'mon-run', NOW + 1);

    expect(week.completedDays).toEqual(['onsdag', 'mandag']);
    expect(ops.newlyCompletedDay(start, week)).toBe('mandag');
    expect(week.dayHistory.mandag).toEqual({
      day: 'mandag',
      completedAt: NOW + 1,
      tasks: [
        { taskType: 'healthy', title: 'mon-1', duration: '—', completedAt: NOW },
        { taskType: 'stretch', title: 'mon-2', duration: '—', completedAt: 10 },
        { taskType: 'run', title: 'mon-run', duration: '—', completedAt: NOW + 1 },
      ],
    });
    const monday = week.cards.filter((t) => t.columnId === 'mandag');
    expect(monday.every((t) => t.archived)).toBe(true);
    // The pool keeps its tasks and gains a fresh default set.
    const pool = week.cards.filter((t) => t.columnId === 'backlog').map((t) => t.id);
    expect(pool.slice(0, 2)).toEqual(['pool-a', 'pool-fit']);
    expect(pool.slice(2)).toHaveLength(12);
    expect(pool[2]).toBe(`fresh-${NOW + 1}-fitness-1`);
  });

  it('a completed day with keystones gains one pool task per keystone', () => {
    const start = fixture();
    start.keystones = [
      { id: 'preset-work', taskType: 'work-flex', title: 'Deep', duration: '1h', weeklyTarget: 7 },
    ];
    const week = ops.endTask(ops.endTask(start, 'mon-1', NOW), 'mon-run', NOW);
    expect(week.cards.filter((t) => t.id.startsWith('fresh-')).map((t) => t.id)).toEqual([
      `fresh-${NOW}-preset-work-0`,
    ]);
  });
});

describe('pool, days and custom tasks', () => {
  it('startNewDay replaces the whole pool with a fresh set', () => {
    const week = ops.startNewDay(fixture(), NOW);
    const pool = week.cards.filter((t) => t.columnId === 'backlog');
    expect(pool).toHaveLength(12);
    expect(pool.every((t) => t.id.startsWith(`fresh-${NOW}-`))).toBe(true);
    expect(week.cards).toHaveLength(fixture().cards.length - 2 + 12);
  });

  it('setWakeTime stores the text for the day', () => {
    expect(ops.setWakeTime(fixture(), 'fredag', '06:30').wakeTimes).toEqual({ fredag: '06:30' });
  });

  it.each([
    [0, 1],
    [4.6, 5],
    [2.5, 3],
    [3.4, 3],
    [9, 5],
    [-2, 1],
  ])('setDayRating(%d) stores %d', (given, stored) => {
    expect(ops.setDayRating(fixture(), 'onsdag', given).dayHistory.onsdag?.rating).toBe(stored);
  });

  it('clearDayRating removes the rating and keeps the record', () => {
    const week = ops.clearDayRating(ops.setDayRating(fixture(), 'onsdag', 4), 'onsdag');
    expect(week.dayHistory.onsdag).toEqual(fixture().dayHistory.onsdag);
  });

  it('addCustomTask trims its texts and numbers day tasks only', () => {
    const week = ops.addCustomTask(fixture(), '  Call mum ', '   ', 'mandag', NOW);
    const added = week.cards.at(-1);
    expect(added).toMatchObject({
      taskType: 'custom',
      title: 'Call mum',
      duration: '—',
      columnId: 'mandag',
      columnOrder: 3,
      status: 'idle',
    });
    expect(added?.id).toMatch(new RegExp(`^custom-${NOW}-[0-9a-z]{4}$`));
    const pooled = ops.addCustomTask(fixture(), 'X', ' 5 min ', 'backlog', NOW).cards.at(-1);
    expect(pooled).not.toHaveProperty('columnOrder');
    expect(pooled?.duration).toBe('5 min');
  });

  it('removeCard removes only that task', () => {
    const week = ops.removeCard(fixture(), 'mon-1');
    expect(week.cards.map((t) => t.id)).not.toContain('mon-1');
    expect(week.cards).toHaveLength(fixture().cards.length - 1);
  });

  it('updateKeystones rebuilds the pool and restarts counters', () => {
    const week = ops.updateKeystones(
      fixture(),
      [{ id: 'k', taskType: 'fitness', title: 'Training', duration: '1h', weeklyTarget: 5 }],
      NOW,
    );
    expect(week.cards.filter((t) => t.columnId === 'backlog')).toEqual([
      task('pool-fit', { taskType: 'fitness', title: 'Training', keystoneId: 'k' }),
    ]);
    expect(week.weekStats.fitness).toEqual({ done: 0, target: 5 });
    expect(week.weekStats.stretch).toEqual({ done: 0, target: 0 });
  });
});

describe('applyAIPlan', () => {
  function planWeek(): WeekState {
    const week = fixture();
    week.cards.push(
      task('fit-2', { taskType: 'fitness' }),
      task('run-pool', { status: 'in_progress', startedAt: 1 }),
      task('done-pool', { status: 'completed', completedAt: 1 }),
    );
    return week;
  }

  it('places open pool tasks once each, after the day, one open workout at most', () => {
    const { week, placed } = ops.applyAIPlan(planWeek(), 'mandag', [
      'pool-fit',
      'mon-1',
      'pool-a',
      'pool-fit',
      'fit-2',
      'run-pool',
      'done-pool',
      'nope',
    ]);
    expect(placed).toEqual(['pool-fit', 'pool-a']);
    expect(byId(week, 'pool-fit')).toMatchObject({ columnId: 'mandag', columnOrder: 3 });
    expect(byId(week, 'pool-a')).toMatchObject({ columnId: 'mandag', columnOrder: 4 });
    expect(byId(week, 'fit-2')?.columnId).toBe('backlog');
  });

  it('may add a workout to a day whose workout is completed, not to one with an open workout', () => {
    expect(ops.applyAIPlan(planWeek(), 'tirsdag', ['pool-fit']).placed).toEqual(['pool-fit']);
    const open = ops.moveCard(planWeek(), 'pool-fit', 'fredag');
    expect(ops.applyAIPlan(open, 'fredag', ['fit-2', 'pool-a']).placed).toEqual(['pool-a']);
  });
});

describe('setCardGhostAgent', () => {
  it('merges agent fields without completing anything while the run is active', () => {
    const week = ops.setCardGhostAgent(
      fixture(),
      'pool-a',
      { ghostAgentId: 'run-1', agentStatus: 'running' },
      NOW,
    );
    expect(byId(week, 'pool-a')).toMatchObject({
      ghostAgentId: 'run-1',
      agentStatus: 'running',
      status: 'idle',
    });
  });

  it('a completed run completes the task, counts it and can complete the day', () => {
    const start = ops.endTask(fixture(), 'mon-1', NOW);
    const week = ops.setCardGhostAgent(start, 'mon-run', { agentStatus: 'completed' }, NOW + 5);
    expect(byId(week, 'mon-run')).toMatchObject({ status: 'completed', completedAt: NOW + 5 });
    expect(week.weekStats.run.done).toBe(1);
    expect(week.completedDays).toContain('mandag');
  });

  it('a completed run on an already completed task counts nothing again', () => {
    const week = ops.setCardGhostAgent(fixture(), 'mon-2', { agentStatus: 'completed' }, NOW);
    expect(byId(week, 'mon-2')).toMatchObject({ completedAt: 10, agentStatus: 'completed' });
    expect(week.weekStats.stretch.done).toBe(1);
  });
});

describe('templates', () => {
  it('saveTemplate prepends a named template with reduced tasks', () => {
    const older = { id: 'tpl-1-aaaaa', name: 'Old', createdAt: 1, orderedTasks: [] };
    const task = { taskType: 'fitness', title: 'Gym', suggestedTime: '07:00', extra: 1 };
    const { templates, template } = ops.saveTemplate([older], '   ', [task], NOW);
    expect(templates).toEqual([template, older]);
    expect(template).toMatchObject({
      name: 'My template',
      createdAt: NOW,
      orderedTasks: [{ taskType: 'fitness', title: 'Gym', suggestedTime: '07:00' }],
    });
    expect(template.id).toMatch(new RegExp(`^tpl-${NOW}-[0-9a-z]{5}$`));
    expect(ops.saveTemplate([], ' Best ', [], NOW).template.name).toBe('Best');
  });
});
