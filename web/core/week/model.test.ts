import {
  applyKeystones,
  buildDefaultPool,
  columnTasks,
  currentWeekKey,
  customTaskId,
  dayLabel,
  defaultWeek,
  freshPoolSet,
  habitSlug,
  isDayComplete,
  isOnboardingFinished,
  keystonesFromOnboarding,
  keystoneTasks,
  nextColumnOrder,
  PRESET_HABITS,
  randomBase36,
  settingsKeystoneId,
  statsFromKeystones,
  syncPoolWithKeystones,
  templateId,
  todayDayId,
  weekFromKeystones,
} from './model';
import type { ColumnId, Keystone, Task } from './types';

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

function keystone(id: string, fields: Partial<Keystone> = {}): Keystone {
  return { id, taskType: 'custom', title: id, duration: '—', weeklyTarget: 7, ...fields };
}

/** Runs `body` with the process's local time zone set to `zone`. */
function inTimeZone(zone: string, body: () => void): void {
  const before = process.env.TZ;
  process.env.TZ = zone;
  try {
    body();
  } finally {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  }
}

describe('currentWeekKey', () => {
  // [year, month (1-based), day, expected]
  const cases: [number, number, number, string][] = [
    [2025, 12, 29, '2026-W1'], // Monday of a week that belongs to the next year
    [2027, 1, 1, '2026-W53'], // Friday of the previous year's last week
    [2024, 12, 31, '2025-W1'],
    [2021, 1, 3, '2020-W53'], // Sunday: still the week that began the Monday before
    [2021, 1, 4, '2021-W1'],
    [2026, 1, 4, '2026-W1'],
    [2026, 1, 5, '2026-W2'],
    [2026, 3, 29, '2026-W13'], // the European spring change happens this Sunday
    [2026, 10, 25, '2026-W43'], // and the autumn change this one
    [2026, 3, 9, '2026-W11'], // the Monday after the North American spring change
    // 2027 begins on a Friday, so its Thursdays fall on day 7, 14, … of the
    // year; the Thursday after the southern autumn change (day 98) must still
    // be week 14 although the span since 1 January holds an extra hour.
    [2027, 4, 8, '2027-W14'],
    [2027, 4, 5, '2027-W14'],
    [2027, 4, 11, '2027-W14'],
  ];
  const zones = ['UTC', 'Europe/Copenhagen', 'America/New_York', 'Australia/Sydney'];

  for (const zone of zones) {
    it(`gives the ISO week of the local date in ${zone}`, () => {
      inTimeZone(zone, () => {
        for (const [year, month, day, expected] of cases) {
          expect(
            currentWeekKey(new Date(year, month - 1, day, 0, 0)),
            `${year}-${month}-${day}`,
          ).toBe(expected);
          expect(currentWeekKey(new Date(year, month - 1, day, 23, 59))).toBe(expected);
        }
      });
    });
  }

  it('uses the local date, not the UTC one', () => {
    inTimeZone('Pacific/Auckland', () => {
      // Monday 5 January 2026, 08:00 in Auckland is still Sunday in UTC.
      expect(currentWeekKey(new Date(2026, 0, 5, 8))).toBe('2026-W2');
    });
  });
});

describe('todayDayId and labels', () => {
  it('maps the local weekday to its id', () => {
    const ids = [5, 6, 7, 8, 9, 10, 11].map((day) => todayDayId(new Date(2026, 0, day, 12)));
    expect(ids).toEqual(['mandag', 'tirsdag', 'onsdag', 'torsdag', 'fredag', 'loerdag', 'soendag']);
  });

  it('labels known days in English and shows unknown ids as they are', () => {
    expect(dayLabel('loerdag')).toBe('Saturday');
    expect(dayLabel('someday')).toBe('someday');
  });
});

describe('ids', () => {
  it.each([
    ['  Read 20 pages ', 'read-20-pages'],
    ['--Deep   Work!!', 'deep-work'],
    ['Ærø øl', 'r-l'],
    ['!!!', ''],
    ['a'.repeat(40), 'a'.repeat(32)],
    ['Morning routine: 15–30 min', 'morning-routine-15-30-min'],
  ])('habitSlug(%j) is %j', (title, slug) => {
    expect(habitSlug(title)).toBe(slug);
  });

  it('forms time-stamped ids with the right random tails', () => {
    expect(customTaskId(1700000000000)).toMatch(/^custom-1700000000000-[0-9a-z]{4}$/);
    expect(templateId(1700000000000)).toMatch(/^tpl-1700000000000-[0-9a-z]{5}$/);
    expect(settingsKeystoneId('  Journal ', 42)).toBe('settings-42-journal');
    expect(settingsKeystoneId('???', 42)).toBe('settings-42-habit');
  });

  it('keeps the random tail full length whatever the random source gives', () => {
    for (const value of [0, 0.5, 0.999999]) {
      vi.spyOn(Math, 'random').mockReturnValue(value);
      expect(randomBase36(5)).toMatch(/^[0-9a-z]{5}$/);
    }
    vi.restoreAllMocks();
  });
});

describe('defaultWeek', () => {
  it('holds the 12 default pool tasks, numbered across the pool', () => {
    const week = defaultWeek(Date.UTC(2026, 0, 7, 12));
    expect(week.cards.map((card) => card.id)).toEqual([
      'pool-fitness-1',
      'pool-work-3h-2',
      'pool-work-3h-3',
      'pool-work-flex-4',
      'pool-healthy-5',
      'pool-healthy-6',
      'pool-healthy-7',
      'pool-stretch-8',
      'pool-meditation-9',
      'pool-bed-10',
      'pool-teeth-11',
      'pool-creatine-12',
    ]);
    expect(week.cards[1]).toEqual({
      id: 'pool-work-3h-2',
      taskType: 'work-3h',
      title: 'Work — 3h block',
      duration: '3h',
      columnId: 'backlog',
      status: 'idle',
    });
    expect(week.weekKey).toBe('2026-W2');
  });

  it('has a run counter but no run task, no keystones and no write time', () => {
    const week = defaultWeek();
    expect(week.cards.some((card) => card.taskType === 'run')).toBe(false);
    expect(week.weekStats.run).toEqual({ done: 0, target: 2 });
    expect(week.weekStats.healthy).toEqual({ done: 0, target: 21 });
    expect('custom' in week.weekStats).toBe(false);
    expect('keystones' in week).toBe(false);
    expect('updatedAt' in week).toBe(false);
    expect(week).toMatchObject({ completedDays: [], wakeTimes: {}, dayHistory: {} });
  });
});

describe('keystones', () => {
  it('are made from presets, then from non-blank custom habits keeping their index', () => {
    const keystones = keystonesFromOnboarding({
      habits: ['work', 'training'],
      customHabits: ['', ' Read 20 pages '],
    });
    expect(keystones.map((k) => k.id)).toEqual([
      'preset-work',
      'preset-training',
      'custom-1-read-20-pages',
    ]);
    expect(keystones[1]).toEqual({ id: 'preset-training', ...PRESET_HABITS.training });
    expect(keystones[1]).toMatchObject({ duration: '1–2h', weeklyTarget: 5 });
    expect(keystones[2]).toEqual({
      id: 'custom-1-read-20-pages',
      taskType: 'custom',
      title: 'Read 20 pages',
      duration: '—',
      weeklyTarget: 7,
    });
    expect(keystonesFromOnboarding({ habits: [], customHabits: ['!!'] })[0]?.id).toBe(
      'custom-0-habit',
    );
  });

  it.each([
    [{ completed: true }, true],
    [{ completed: false, completedAt: 5 }, false],
    [{ completedAt: 5 }, true],
    [{}, false],
    [null, false],
  ])('onboarding record %j finished: %s', (record, finished) => {
    expect(isOnboardingFinished(record)).toBe(finished);
  });

  it('set the counters: used types at least their default target, the rest 0/0', () => {
    const stats = statsFromKeystones(
      keystonesFromOnboarding({ habits: ['training', 'supplements'], customHabits: ['Read'] }),
    );
    expect(stats.fitness).toEqual({ done: 0, target: 5 });
    expect(stats.creatine).toEqual({ done: 0, target: 7 });
    const others = Object.entries(stats).filter(
      ([type]) => !['fitness', 'creatine'].includes(type),
    );
    expect(others).toHaveLength(8);
    for (const [, counter] of others) expect(counter).toEqual({ done: 0, target: 0 });

    const raised = statsFromKeystones([
      keystone('a', { taskType: 'run', weeklyTarget: 4 }),
      keystone('b', { taskType: 'healthy', weeklyTarget: 3 }),
    ]);
    expect(raised.run.target).toBe(4);
    expect(raised.healthy.target).toBe(21);
  });

  it('make pool tasks and fresh sets; without keystones the fresh set is the default pool', () => {
    const keystones = [keystone('preset-work', { taskType: 'work-flex', title: 'Deep' })];
    expect(keystoneTasks('p', keystones)).toEqual([
      {
        id: 'p-preset-work-0',
        taskType: 'work-flex',
        title: 'Deep',
        duration: '—',
        columnId: 'backlog',
        status: 'idle',
        keystoneId: 'preset-work',
      },
    ]);
    expect(freshPoolSet(keystones, 9).map((t) => t.id)).toEqual(['fresh-9-preset-work-0']);
    expect(freshPoolSet([], 9).map((t) => t.id)).toEqual(
      buildDefaultPool('fresh-9').map((t) => t.id),
    );
    expect(freshPoolSet(undefined, 9)).toHaveLength(12);

    const week = weekFromKeystones(keystones, 1000);
    expect(week.cards.map((t) => t.id)).toEqual(['pool-1000-preset-work-0']);
    expect(week).toMatchObject({ keystones, updatedAt: 1000 });
    expect(week.weekStats['work-flex']).toEqual({ done: 0, target: 7 });
  });
});

describe('syncPoolWithKeystones', () => {
  it('matches by title before type and drops what no keystone takes', () => {
    const tasks = [
      task('h1', { taskType: 'healthy', title: 'Salad' }),
      task('h2', { taskType: 'healthy', title: 'Eat clean', duration: '10–20 min' }),
    ];
    const result = syncPoolWithKeystones(tasks, [keystone('k', { title: 'Eat clean' })], 5);
    expect(result).toEqual([{ ...tasks[1], keystoneId: 'k' }]);
  });

  it('keeps tasks outside the pool first, then one pool task per keystone in keystone order', () => {
    const tasks = [
      task('pool-custom', { title: 'One-off' }),
      task('day', { taskType: 'fitness', columnId: 'mandag', columnOrder: 0 }),
      task('w', { taskType: 'work-flex', title: 'Old work title', duration: '2h' }),
      task('old-k', { taskType: 'stretch', title: 'Renamed', keystoneId: 'k-stretch' }),
      task('frozen', { taskType: 'fitness', archived: true }),
    ];
    const keystones = [
      keystone('k-fit', { taskType: 'fitness', title: 'Training' }),
      keystone('k-work', { taskType: 'work-flex', title: 'Deep work' }),
      keystone('k-stretch', { taskType: 'stretch', title: 'Yoga' }),
      keystone('k-read', { title: 'Reading' }),
    ];
    const result = syncPoolWithKeystones(tasks, keystones, 77);
    expect(result.map((t) => t.id)).toEqual([
      'day',
      'sync-77-k-fit-0', // the only other workout is archived: not a candidate
      'w',
      'old-k',
      'sync-77-k-read-0', // a custom keystone never takes a task by type
    ]);
    expect(result[2]).toMatchObject({ keystoneId: 'k-work', title: 'Deep work', duration: '2h' });
    expect(result[3]).toMatchObject({ keystoneId: 'k-stretch', title: 'Yoga' });
  });

  it('is used by applyKeystones, which restarts the counters', () => {
    const week = { ...defaultWeek(), updatedAt: 1 };
    week.weekStats.fitness = { done: 3, target: 5 };
    const applied = applyKeystones(week, [keystone('k', { taskType: 'fitness' })], 50);
    expect(applied.cards.map((t) => t.id)).toEqual(['pool-fitness-1']);
    // The keystone asks for 7 a week, above the default 5.
    expect(applied.weekStats.fitness).toEqual({ done: 0, target: 7 });
    expect(applied.updatedAt).toBe(50);
  });
});

describe('columns', () => {
  const cards = [
    task('a', { columnId: 'mandag', columnOrder: 4 }),
    task('b', { columnId: 'mandag' }),
    task('c', { columnId: 'mandag', columnOrder: 1, archived: true, status: 'completed' }),
    task('d', { columnId: 'mandag', columnOrder: 0 }),
    task('e', { columnId: 'tirsdag', columnOrder: 2 }),
  ];

  it.each<[ColumnId, number]>([
    ['mandag', 5],
    ['tirsdag', 3],
    ['onsdag', 0],
    ['backlog', 0],
  ])('nextColumnOrder of %s is %d', (column, next) => {
    expect(nextColumnOrder(cards, column)).toBe(next);
  });

  it('columnTasks sorts by order, absent as 0, ties in list order', () => {
    expect(columnTasks(cards, 'mandag').map((t) => t.id)).toEqual(['b', 'd', 'c', 'a']);
  });

  it.each([
    { name: 'no tasks', tasks: [], complete: false },
    {
      name: 'all completed',
      tasks: [task('x', { columnId: 'onsdag', status: 'completed' })],
      complete: true,
    },
    {
      name: 'one still open',
      tasks: [
        task('x', { columnId: 'onsdag', status: 'completed' }),
        task('y', { columnId: 'onsdag', status: 'in_progress', startedAt: 1 }),
      ],
      complete: false,
    },
    {
      name: 'only archived tasks',
      tasks: [task('x', { columnId: 'onsdag', status: 'completed', archived: true })],
      complete: false,
    },
  ])('isDayComplete with $name: $complete', ({ tasks, complete }) => {
    expect(isDayComplete(tasks, 'onsdag')).toBe(complete);
  });
});
