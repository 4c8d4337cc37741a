import { Bot, Clock, LoaderCircle } from 'lucide-react';
import { memo, type CSSProperties, type HTMLAttributes, type Ref } from 'react';
import type { Task } from '../../core/week/types';
import { cardStatusText } from './formatElapsed';
import { useRunningClock } from './runningClock';
import { TaskTypeIcon } from './TaskTypeIcon';
import {
  agentBadgeLabel,
  agentButtonViewsRun,
  cardButtons,
  hasDoneLook,
  isAgentBusy,
  isFrozen,
  isGhostDone,
  isRunning,
} from './taskFlags';

/** What a card can do to its task; each is called with the task's id. */
export interface CardActions {
  start(taskId: string): void;
  end(taskId: string): void;
  reset(taskId: string): void;
  returnToPool(taskId: string): void;
  remove?(taskId: string): void;
  deployGhost?(taskId: string): void;
  viewGhost?(taskId: string): void;
}

export interface TaskCardProps {
  task: Task;
  actions: CardActions;
  dragging?: boolean;
  justPlaced?: boolean;
  /** Position in the column, for the staggered placement animation. */
  placementIndex?: number;
  ghostDeploying?: boolean;
  /** Drag wiring from the sortable wrapper; absent for frozen cards and the floating copy. */
  rootRef?: Ref<HTMLElement>;
  rootStyle?: CSSProperties;
  dragProps?: HTMLAttributes<HTMLElement>;
}

const stopPress = (event: { stopPropagation(): void }) => event.stopPropagation();

function TaskCardView({
  task,
  actions,
  dragging = false,
  justPlaced = false,
  placementIndex = 0,
  ghostDeploying = false,
  rootRef,
  rootStyle,
  dragProps,
}: TaskCardProps) {
  const frozen = isFrozen(task);
  const doneLook = hasDoneLook(task);
  const ghostDone = isGhostDone(task);
  const agentLabel = agentBadgeLabel(task);
  const buttons = cardButtons(task, {
    canDeployGhost: actions.deployGhost !== undefined,
    canRemove: actions.remove !== undefined,
  });

  const classes = ['task-card'];
  if (dragging) classes.push('task-card--dragging');
  if (doneLook) classes.push('task-card--done');
  if (isRunning(task)) classes.push('task-card--active');
  if (frozen) classes.push('task-card--archived');
  if (justPlaced) classes.push('task-card--just-placed');
  if (ghostDone) classes.push('task-card--ghost-done');

  const style: CSSProperties = justPlaced
    ? ({ ...rootStyle, '--placement-index': placementIndex } as CSSProperties)
    : (rootStyle ?? {});
  const viewGhost = actions.viewGhost;
  const openGhostResult = ghostDone && viewGhost ? () => viewGhost(task.id) : undefined;

  return (
    <article
      ref={rootRef}
      className={classes.join(' ')}
      style={style}
      data-task-id={task.id}
      {...dragProps}
      onClick={openGhostResult}
    >
      <div className="task-card__head">
        <h3 className="task-card__title">{task.title}</h3>
        <span className="task-card__badge">
          {task.taskType === 'fitness' ? 'workout' : task.duration}
        </span>
      </div>
      {agentLabel !== null && (
        <span className={`task-card__ghost-badge task-card__ghost-badge--${task.agentStatus}`}>
          {isAgentBusy(task) && (
            <LoaderCircle className="task-card__spinner" size={11} aria-hidden />
          )}
          Ghost · {agentLabel}
        </span>
      )}
      <div className="task-card__meta">
        <span className="task-card__meta-row">
          <TaskTypeIcon taskType={task.taskType} size={13} />
          {task.duration}
        </span>
        <span className="task-card__meta-row">
          <Clock size={13} aria-hidden />
          <StatusText task={task} doneLook={doneLook} />
        </span>
      </div>
      {!frozen && buttons.length > 0 && (
        <div
          className="task-card__actions"
          onPointerDown={stopPress}
          onClick={stopPress}
          onKeyDown={stopPress}
        >
          {buttons.map((button) => (
            <CardButtonView
              key={button}
              button={button}
              task={task}
              actions={actions}
              ghostDeploying={ghostDeploying}
            />
          ))}
        </div>
      )}
    </article>
  );
}

function StatusText({ task, doneLook }: { task: Task; doneLook: boolean }) {
  return isRunning(task) ? (
    <RunningStatusText task={task} />
  ) : (
    <>{cardStatusText(task, doneLook, 0)}</>
  );
}

function RunningStatusText({ task }: { task: Task }) {
  const now = useRunningClock();
  return <>{cardStatusText(task, false, Math.max(now, task.startedAt ?? 0))}</>;
}

interface CardButtonViewProps {
  button: ReturnType<typeof cardButtons>[number];
  task: Task;
  actions: CardActions;
  ghostDeploying: boolean;
}

function CardButtonView({ button, task, actions, ghostDeploying }: CardButtonViewProps) {
  const id = task.id;
  switch (button) {
    case 'start':
      return (
        <button
          type="button"
          className="task-card__btn task-card__btn--primary"
          onClick={() => actions.start(id)}
        >
          Start
        </button>
      );
    case 'ghost':
      return <GhostButton task={task} actions={actions} deploying={ghostDeploying} />;
    case 'end':
      return (
        <button
          type="button"
          className="task-card__btn task-card__btn--primary"
          onClick={() => actions.end(id)}
        >
          End task
        </button>
      );
    case 'undo':
      return (
        <button type="button" className="task-card__btn" onClick={() => actions.reset(id)}>
          Undo
        </button>
      );
    case 'return':
      return (
        <button type="button" className="task-card__btn" onClick={() => actions.returnToPool(id)}>
          Return
        </button>
      );
    case 'delete':
      return (
        <button
          type="button"
          className="task-card__btn task-card__btn--danger"
          onClick={() => actions.remove?.(id)}
        >
          Delete
        </button>
      );
  }
}

export function GhostButton({
  task,
  actions,
  deploying,
}: {
  task: Task;
  actions: CardActions;
  deploying: boolean;
}) {
  const busy = isAgentBusy(task);
  const viewsRun = agentButtonViewsRun(task);
  return (
    <button
      type="button"
      className={`task-card__btn task-card__btn--ghost${deploying ? ' task-card__btn--deploying' : ''}`}
      disabled={deploying}
      onClick={() => (viewsRun ? actions.viewGhost?.(task.id) : actions.deployGhost?.(task.id))}
    >
      {deploying ? (
        <LoaderCircle className="task-card__spinner" size={13} aria-hidden />
      ) : (
        <Bot size={13} aria-hidden />
      )}
      {busy ? 'Ghost…' : 'Vuzuv Ozeduz'}
    </button>
  );
}

/** A task as a card: title, badges, status and the buttons that change it. */
export const TaskCard = memo(TaskCardView);
