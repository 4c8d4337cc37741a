import { useSortable } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { memo } from 'react';
import { isRunning } from './taskFlags';
import { TaskCard, type TaskCardProps } from './TaskCard';

type SortableTaskCardProps = Omit<TaskCardProps, 'rootRef' | 'rootStyle' | 'dragProps'>;

/**
 * A card of a day column as a sortable item: a drop target always, a drag
 * source unless its task is running.
 */
function SortableTaskCardView(props: SortableTaskCardProps) {
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({
    id: props.task.id,
    disabled: { draggable: isRunning(props.task), droppable: false },
  });
  return (
    <TaskCard
      {...props}
      rootRef={setNodeRef}
      rootStyle={{ transform: CSS.Translate.toString(transform), transition }}
      // A running card is no drag source, but its buttons still work: it must
      // not announce itself (and with it its buttons) as disabled.
      dragProps={{ ...attributes, 'aria-disabled': undefined, ...listeners }}
    />
  );
}

export const SortableTaskCard = memo(SortableTaskCardView);
