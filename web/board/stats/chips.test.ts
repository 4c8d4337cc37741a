import { defaultWeekStats } from '../../core/week/model';
import type { Keystone, Task } from '../../core/week/types';
import { chipPercentage, deriveChips, isChipComplete } from './chips';
import { RING_CIRCUMFERENCE, RING_RADIUS, ringGeometry } from './ring';

const reading: Keystone = {
  id: 'custom-0-reading',
  taskType: 'custom',
  title: 'Reading',
  duration: '30–60 min',
  weeklyTarget: 7,
};
const training: Keystone = {
  id: 'preset-training',
  taskType: 'fitness',
  title: 'Training',
  duration: '1–2h',
  weeklyTarget: 5,
};

function done(id: string, fields: Partial<Task> = {}): Task {
  return {
    id,
    taskType: 'custom',
    title: 'Something',
    duration: '—',
    columnId: 'mandag',
    status: 'completed',
    completedAt: 1,
    ...fields,
  };
}

describe('deriveChips without keystones', () => {
  it('shows the ten counted types in the fixed order with catalogue labels', () => {
    const chips = deriveChips(defaultWeekStats(), undefined, []);
    expect(chips.map((c) => `${c.label} ${c.done}/${c.target}`)).toEqual([
      'Workout 0/5',
      'Work 3h 0/14',
      'Work flex 0/7',
      'Eat clean 0/21',
      'Meditation 0/7',
      'Stretch 0/7',
      'Make bed 0/7',
      'Teeth 0/7',
      'Creatine 0/7',
      'Run 0/2',
    ]);
    expect(chips[0]).toMatchObject({ id: 'fitness', taskType: 'fitness' });
  });

  it('leaves out a counter whose target is 0 and treats an empty keystone list as none', () => {
    const stats = {
      ...defaultWeekStats(),
      run: { done: 0, target: 0 },
      fitness: { done: 1, target: 5 },
    };
    const chips = deriveChips(stats, [], []);
    expect(chips.map((c) => c.id)).not.toContain('run');
    expect(chips[0]).toMatchObject({ label: 'Workout', done: 1, target: 5 });
  });
});

describe('deriveChips with keystones', () => {
  it('counts a custom keystone from completed tasks by keystone id or title, archived ones included', () => {
    const cards = [
      done('a', { keystoneId: reading.id, title: 'Read 20 pages', archived: true }),
      done('b', { title: 'Reading' }),
      done('c', { keystoneId: reading.id, columnId: 'backlog' }),
      done('d', { keystoneId: reading.id, status: 'idle', completedAt: undefined }),
      done('e', { title: 'Walking' }),
    ];
    expect(deriveChips(defaultWeekStats(), [reading], cards)).toEqual([
      { id: reading.id, label: 'Reading', done: 3, target: 7, taskType: 'custom' },
    ]);
  });

  it('takes a catalogue keystone from its counter, not from the tasks', () => {
    const stats = { ...defaultWeekStats(), fitness: { done: 2, target: 5 } };
    const cards = [done('a', { keystoneId: training.id, taskType: 'fitness', title: 'Training' })];
    const [chip] = deriveChips(stats, [training, reading], cards);
    expect(chip).toMatchObject({ label: 'Training', done: 2, target: 5 });
  });

  it('shows a custom keystone past its target as 8/7 and complete', () => {
    const cards = Array.from({ length: 8 }, (_, i) => done(`r${i}`, { keystoneId: reading.id }));
    const [chip] = deriveChips(defaultWeekStats(), [reading], cards);
    expect(chip).toMatchObject({ done: 8, target: 7 });
    expect(chipPercentage(8, 7)).toBe(100);
    expect(isChipComplete(8, 7)).toBe(true);
  });
});

describe('chip progress', () => {
  it.each([
    [0, 5, 0, false],
    [1, 5, 20, false],
    [6, 7, (6 / 7) * 100, false],
    [7, 7, 100, true],
    [3, 0, 0, false],
    [0, -1, 0, false],
  ])('%i of %i is %f %% (complete: %s)', (doneCount, target, percentage, complete) => {
    expect(chipPercentage(doneCount, target)).toBeCloseTo(percentage);
    expect(isChipComplete(doneCount, target)).toBe(complete);
  });
});

describe('ringGeometry', () => {
  it("puts the dot at twelve o'clock for 0 % and draws no arc", () => {
    const ring = ringGeometry(0);
    expect(ring.dot.x).toBeCloseTo(20);
    expect(ring.dot.y).toBeCloseTo(20 - RING_RADIUS);
    expect(ring.dashArray).toBe(`0 ${RING_CIRCUMFERENCE}`);
  });

  it.each([
    [25, 20 + RING_RADIUS, 20],
    [50, 20, 20 + RING_RADIUS],
    [100, 20, 20 - RING_RADIUS],
  ])('at %i %% the dot is the arc head (%f, %f)', (percentage, x, y) => {
    const ring = ringGeometry(percentage);
    expect(ring.dot.x).toBeCloseTo(x);
    expect(ring.dot.y).toBeCloseTo(y);
  });

  it('splits the circumference into the arc and the gap', () => {
    const [arc, gap] = ringGeometry(20).dashArray.split(' ').map(Number);
    expect(arc).toBeCloseTo(RING_CIRCUMFERENCE / 5);
    expect(gap).toBeCloseTo((RING_CIRCUMFERENCE * 4) / 5);
    expect(RING_RADIUS).toBe(18.75);
  });
});
