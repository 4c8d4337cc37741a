import { makeTask } from '../taskFixture';
import { agentBadgeLabel, agentButtonViewsRun, cardButtons, isLocked } from './taskFlags';

const all = { canDeployGhost: true, canRemove: true };

describe('cardButtons', () => {
  it.each([
    ['idle pool task', makeTask('a', { taskType: 'fitness' }), ['start', 'ghost']],
    [
      'idle custom day task',
      makeTask('a', { columnId: 'mandag' }),
      ['start', 'ghost', 'return', 'delete'],
    ],
    [
      'running custom day task',
      makeTask('a', { columnId: 'mandag', status: 'in_progress' }),
      ['end'],
    ],
    [
      'completed custom day task',
      makeTask('a', { columnId: 'mandag', status: 'completed' }),
      ['undo', 'delete'],
    ],
    [
      'agent-completed idle task',
      makeTask('a', { taskType: 'bed', columnId: 'mandag', agentStatus: 'completed' }),
      ['undo'],
    ],
    ['frozen task', makeTask('a', { columnId: 'mandag', status: 'completed', archived: true }), []],
  ])('%s', (_name, task, buttons) => {
    expect(cardButtons(task, all)).toEqual(buttons);
  });

  it('leaves out the optional buttons without their handlers', () => {
    const task = makeTask('a', { columnId: 'mandag' });
    expect(cardButtons(task, { canDeployGhost: false, canRemove: false })).toEqual([
      'start',
      'return',
    ]);
  });
});

describe('agent flags', () => {
  it.each([
    [{}, null, false],
    [{ agentStatus: 'pending' as const }, 'Queued', true],
    [{ agentStatus: 'running' as const }, 'Working', true],
    [{ agentStatus: 'completed' as const }, 'Done', true],
    [{ agentStatus: 'failed' as const }, 'Failed', false],
    [{ ghostAgentId: 'run-1' }, null, true],
  ])('%o: badge %s, opens the run %s', (fields, label, views) => {
    const task = makeTask('a', fields);
    expect(agentBadgeLabel(task)).toBe(label);
    expect(agentButtonViewsRun(task)).toBe(views);
  });

  it.each([
    [{ status: 'in_progress' as const }, true],
    [{ archived: true }, true],
    [{ status: 'completed' as const }, false],
  ])('%o is locked: %s', (fields, locked) => {
    expect(isLocked(makeTask('a', fields))).toBe(locked);
  });
});
