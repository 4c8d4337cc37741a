import { isColumnId } from '../../core/week/model';
import type { ColumnId, Task } from '../../core/week/types';

export type DropAction =
  | { kind: 'reorder'; taskId: string; targetTaskId: string }
  | { kind: 'move'; taskId: string; column: ColumnId };

/**
 * Turns the end of a drag into the store call it asks for, or null when the
 * drop changes nothing. A drop onto a task of the dragged task's own day
 * reorders that day; any other target moves the task to the target's column
 * (the store then puts it at the end of that column).
 */
export function resolveDrop(
  tasks: readonly Task[],
  draggedId: string,
  targetId: string | null,
): DropAction | null {
  if (targetId === null || targetId === draggedId) return null;
  const dragged = tasks.find((task) => task.id === draggedId);
  if (!dragged) return null;
  const target = tasks.find((task) => task.id === targetId);
  if (target && target.columnId === dragged.columnId && target.columnId !== 'backlog') {
    return { kind: 'reorder', taskId: draggedId, targetTaskId: targetId };
  }
  const column = target ? target.columnId : targetId;
  // Unknown ids are not drop targets; dropping into the task's own column changes nothing.
  if (!isColumnId(column) || column === dragged.columnId) return null;
  return { kind: 'move', taskId: draggedId, column };
}
