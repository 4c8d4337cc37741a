import { makeTask } from '../taskFixture';
import { resolveDrop } from './dropRules';

const tasks = [
  makeTask('pool-a'),
  makeTask('pool-b'),
  makeTask('tue-1', { columnId: 'tirsdag', columnOrder: 0 }),
  makeTask('tue-2', { columnId: 'tirsdag', columnOrder: 1 }),
  makeTask('wed-1', { columnId: 'onsdag', columnOrder: 0 }),
];

describe('resolveDrop', () => {
  it.each([
    [
      'task of the same day reorders',
      'tue-1',
      'tue-2',
      { kind: 'reorder', taskId: 'tue-1', targetTaskId: 'tue-2' },
    ],
    [
      'task of another day moves to that day',
      'tue-1',
      'wed-1',
      { kind: 'move', taskId: 'tue-1', column: 'onsdag' },
    ],
    [
      'pool task onto a day task moves to that day',
      'pool-a',
      'tue-2',
      { kind: 'move', taskId: 'pool-a', column: 'tirsdag' },
    ],
    [
      'day task onto the dock returns it',
      'wed-1',
      'backlog',
      { kind: 'move', taskId: 'wed-1', column: 'backlog' },
    ],
    [
      'pool task onto a day column',
      'pool-b',
      'fredag',
      { kind: 'move', taskId: 'pool-b', column: 'fredag' },
    ],
    [
      'day task onto another column',
      'tue-2',
      'soendag',
      { kind: 'move', taskId: 'tue-2', column: 'soendag' },
    ],
    ['its own card', 'tue-1', 'tue-1', null],
    ['its own column', 'tue-1', 'tirsdag', null],
    ['pool task onto the dock', 'pool-a', 'backlog', null],
    ['pool task onto another pool task', 'pool-a', 'pool-b', null],
    ['no target', 'tue-1', null, null],
    ['unknown target', 'tue-1', 'column-x', null],
    ['unknown dragged task', 'gone', 'onsdag', null],
  ] as const)('%s', (_name, dragged, target, expected) => {
    expect(resolveDrop(tasks, dragged, target)).toEqual(expected);
  });
});
