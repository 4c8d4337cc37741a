import { fireEvent, render, screen } from '@testing-library/react';
import { makeTask } from '../taskFixture';
import { TaskCard, type CardActions } from './TaskCard';

function actions(): Required<CardActions> {
  return {
    start: vi.fn(),
    end: vi.fn(),
    reset: vi.fn(),
    returnToPool: vi.fn(),
    remove: vi.fn(),
    deployGhost: vi.fn(),
    viewGhost: vi.fn(),
  };
}

describe('TaskCard', () => {
  it('a ghost-done card opens its run when clicked outside its buttons', () => {
    const cardActions = actions();
    const { container } = render(
      <TaskCard
        task={makeTask('t', { columnId: 'mandag', agentStatus: 'completed', ghostAgentId: 'r1' })}
        actions={cardActions}
      />,
    );
    expect(container.firstChild).toHaveClass('task-card--done', 'task-card--ghost-done');
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(cardActions.reset).toHaveBeenCalledWith('t');
    expect(cardActions.viewGhost).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Ghost · Done'));
    expect(cardActions.viewGhost).toHaveBeenCalledExactlyOnceWith('t');
  });

  it.each([
    [{ agentStatus: 'running' as const, ghostAgentId: 'r1' }, 'Ghost…', 'viewGhost'],
    [{ agentStatus: 'failed' as const, ghostAgentId: 'r1' }, 'Vuzuv Ozeduz', 'deployGhost'],
    [{}, 'Vuzuv Ozeduz', 'deployGhost'],
  ] as const)('agent button of %o reads %s and calls %s', (fields, label, action) => {
    const cardActions = actions();
    render(<TaskCard task={makeTask('t', fields)} actions={cardActions} />);
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(cardActions[action]).toHaveBeenCalledWith('t');
  });

  it('a deployment in flight disables the agent button', () => {
    render(<TaskCard task={makeTask('t')} actions={actions()} ghostDeploying />);
    expect(screen.getByRole('button', { name: 'Vuzuv Ozeduz' })).toBeDisabled();
  });

  it('a frozen card shows no buttons and a workout shows its badge', () => {
    const { container } = render(
      <TaskCard
        task={makeTask('t', {
          taskType: 'fitness',
          columnId: 'mandag',
          status: 'completed',
          archived: true,
        })}
        actions={actions()}
      />,
    );
    expect(container.firstChild).toHaveClass('task-card--archived');
    expect(screen.queryAllByRole('button')).toHaveLength(0);
    expect(screen.getByText('workout')).toBeInTheDocument();
  });
});
