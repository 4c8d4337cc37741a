import {
  DndContext,
  DragOverlay,
  PointerSensor,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type DragStartEvent,
  type DropAnimation,
  type ScreenReaderInstructions,
} from '@dnd-kit/core';
import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { Task } from '../../core/week/types';
import { TaskCard, type CardActions } from '../cards/TaskCard';
import { overlapCollision } from './collision';
import { resolveDrop, type DropAction } from './dropRules';

/** A press turns into a drag once the pointer has moved this far. */
export const DRAG_START_DISTANCE_PX = 8;
// The sensor starts a drag only when the distance is exceeded, so it is
// given a hair less: a move of exactly 8 px starts the drag, 7 px stays a click.
const SENSOR_DISTANCE_PX = DRAG_START_DISTANCE_PX - 0.01;
// A constant, so that the sensor list (and with it every draggable) stays
// the same object from one draw to the next.
const POINTER_OPTIONS = { activationConstraint: { distance: SENSOR_DISTANCE_PX } };

const DROP_ANIMATION: DropAnimation = { duration: 250, easing: 'ease' };
const OVERLAY_Z_INDEX = 999;
/** Auto-scroll starts within a fifth of a scrolling area's size from its edge. */
const AUTO_SCROLL = { threshold: { x: 0.2, y: 0.2 } };

export const ANNOUNCEMENTS: Announcements = {
  onDragStart: ({ active }) => `Picked up draggable item ${active.id}.`,
  onDragOver: ({ active, over }) =>
    over
      ? `Draggable item ${active.id} was moved over droppable area ${over.id}.`
      : `Draggable item ${active.id} is no longer over a droppable area.`,
  onDragEnd: ({ active, over }) =>
    over
      ? `Draggable item ${active.id} was dropped over droppable area ${over.id}`
      : `Draggable item ${active.id} was dropped.`,
  onDragCancel: ({ active }) => `Dragging was cancelled. Draggable item ${active.id} was dropped.`,
};

const INSTRUCTIONS: ScreenReaderInstructions = {
  draggable:
    'To move a task, press it and move the pointer onto a day or onto To do, then release. ' +
    'Press Escape to cancel.',
};

interface BoardDndContextProps {
  /** Every task of the week, to look up the dragged one and the drop target. */
  tasks: readonly Task[];
  dragging: Task | null;
  onDraggingChange(task: Task | null): void;
  onDrop(action: DropAction): void;
  /** The floating copy's card handlers; it shows no working buttons while it flies. */
  actions: CardActions;
  children: ReactNode;
}

/** The board's drag and drop: pointer only, overlap collision, a floating copy of the card. */
export function BoardDndContext({
  tasks,
  dragging,
  onDraggingChange,
  onDrop,
  actions,
  children,
}: BoardDndContextProps) {
  const sensors = useSensors(useSensor(PointerSensor, POINTER_OPTIONS));

  function handleDragStart({ active }: DragStartEvent) {
    onDraggingChange(tasks.find((task) => task.id === active.id) ?? null);
  }

  function handleDragEnd({ active, over }: DragEndEvent) {
    onDraggingChange(null);
    const action = resolveDrop(tasks, String(active.id), over ? String(over.id) : null);
    if (action) onDrop(action);
  }

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={overlapCollision}
      autoScroll={AUTO_SCROLL}
      accessibility={{ announcements: ANNOUNCEMENTS, screenReaderInstructions: INSTRUCTIONS }}
      onDragStart={handleDragStart}
      onDragEnd={handleDragEnd}
      onDragCancel={() => onDraggingChange(null)}
    >
      {children}
      {createPortal(
        <DragOverlay
          className="task-card-overlay"
          dropAnimation={DROP_ANIMATION}
          zIndex={OVERLAY_Z_INDEX}
        >
          {dragging ? <TaskCard task={dragging} actions={actions} dragging /> : null}
        </DragOverlay>,
        document.body,
      )}
    </DndContext>
  );
}
