import { useDraggable } from '@dnd-kit/core';
import { memo, type CSSProperties } from 'react';
import type { Task } from '../../core/week/types';
import { TaskTypeIcon } from '../cards/TaskTypeIcon';
import { isRunning } from '../cards/taskFlags';
import { nodeBaseAngle } from './geometry';

interface OrbitalNodeProps {
  task: Task;
  index: number;
  count: number;
  expanded: boolean;
  dragging: boolean;
  onToggle(taskId: string, index: number, count: number): void;
}

/** A pool task on the ring: a drag source, and a button that opens its card. */
function OrbitalNodeView({ task, index, count, expanded, dragging, onToggle }: OrbitalNodeProps) {
  const { attributes, listeners, setNodeRef } = useDraggable({
    id: task.id,
    disabled: isRunning(task),
  });
  const classes = ['orbital-node'];
  if (expanded) classes.push('orbital-node--expanded');
  if (dragging) classes.push('orbital-node--dragging');
  const style = { '--node-base': `${nodeBaseAngle(index, count)}deg` } as CSSProperties;

  return (
    <div className={classes.join(' ')} style={style} data-task-id={task.id}>
      <button
        ref={setNodeRef}
        type="button"
        className="orbital-node__button"
        {...attributes}
        // A running task cannot be dragged, but its node still opens its card.
        aria-disabled={undefined}
        {...listeners}
        aria-label={task.title}
        onClick={(event) => {
          event.stopPropagation();
          onToggle(task.id, index, count);
        }}
      >
        <TaskTypeIcon taskType={task.taskType} size={20} />
      </button>
      <span className="orbital-node__title">{task.title}</span>
    </div>
  );
}

export const OrbitalNode = memo(OrbitalNodeView);
