import { DndContext } from '@dnd-kit/core';
import { fireEvent, render, screen } from '@testing-library/react';
import type { CardActions } from '../cards/TaskCard';
import { makeTask } from '../taskFixture';
import { OrbitalStage } from './OrbitalStage';
import { AUTO_ROTATE_CLASS } from './useOrbitRotation';

function actions(): CardActions {
  return { start: vi.fn(), end: vi.fn(), reset: vi.fn(), returnToPool: vi.fn() };
}

const pool = ['Workout', 'Read', 'Stretch', 'Walk'].map((title, index) =>
  makeTask(`t${index}`, { title }),
);

function renderStage(cardActions = actions(), tasks = pool) {
  const view = render(
    <DndContext>
      <OrbitalStage
        pool={tasks}
        draggingId={null}
        actions={cardActions}
        ghostDeployingId={null}
        centerValue={3}
        centerMax={7}
      />
    </DndContext>,
  );
  const ring = view.container.querySelector('.orbital-orbit-ring') as HTMLElement;
  const stage = view.container.querySelector('.orbital-stage') as HTMLElement;
  return { ...view, ring, stage };
}

describe('OrbitalStage', () => {
  it('spaces the nodes evenly and counts completed days in the core', () => {
    const { container, ring } = renderStage();
    const bases = [...container.querySelectorAll<HTMLElement>('.orbital-node')].map((node) =>
      node.style.getPropertyValue('--node-base'),
    );
    expect(bases).toEqual(['0deg', '90deg', '180deg', '270deg']);
    expect(ring).toHaveClass(AUTO_ROTATE_CLASS);
    expect(container.querySelector('.orbital-core')).toHaveTextContent('3/7');
  });

  it('turns an opened node to the left and resumes from there when closed', () => {
    const { ring, stage } = renderStage();
    fireEvent.click(screen.getByRole('button', { name: 'Read' }));

    expect(ring).not.toHaveClass(AUTO_ROTATE_CLASS);
    expect(ring.style.getPropertyValue('--orbital-angle')).toBe('180deg');
    expect(stage).toHaveClass('orbital-stage--expanded');
    expect(screen.getByRole('group', { name: 'Read' })).toHaveTextContent('Ready');

    fireEvent.click(stage);
    expect(screen.queryByRole('group')).toBeNull();
    expect(ring.style.getPropertyValue('--orbital-angle')).toBe('');
    expect(ring.style.getPropertyValue('--orbital-start-offset')).toBe('30s');
    expect(ring).toHaveClass(AUTO_ROTATE_CLASS);
  });

  it('opening the open node again closes it; opening the first turns the ring to 270deg', () => {
    const { ring } = renderStage();
    fireEvent.click(screen.getByRole('button', { name: 'Workout' }));
    expect(ring.style.getPropertyValue('--orbital-angle')).toBe('270deg');
    fireEvent.click(screen.getByRole('button', { name: 'Workout' }));
    expect(screen.queryByRole('group')).toBeNull();
    expect(ring.style.getPropertyValue('--orbital-start-offset')).toBe('45s');
  });

  it('a button in the open card does its work, then the card closes', () => {
    const cardActions = actions();
    renderStage(cardActions);
    fireEvent.click(screen.getByRole('button', { name: 'Walk' }));
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    expect(cardActions.start).toHaveBeenCalledWith('t3');
    expect(screen.queryByRole('group')).toBeNull();
  });

  it.each([
    ['in_progress', 'In progress', 'End task', 'end'],
    ['completed', 'Done', 'Undo', 'reset'],
  ] as const)('a %s task shows %s and %s', (status, badge, button, action) => {
    const cardActions = actions();
    renderStage(cardActions, [makeTask('x', { title: 'Walk', status, startedAt: 1 })]);
    fireEvent.click(screen.getByRole('button', { name: 'Walk' }));
    expect(screen.getByRole('group', { name: 'Walk' })).toHaveTextContent(badge);
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(cardActions[action]).toHaveBeenCalledWith('x');
  });

  it('a click on the stage with no open node leaves the rotation alone', () => {
    const { ring, stage } = renderStage();
    fireEvent.click(stage);
    expect(ring).toHaveClass(AUTO_ROTATE_CLASS);
    expect(ring.style.getPropertyValue('--orbital-start-offset')).toBe('');
  });
});
