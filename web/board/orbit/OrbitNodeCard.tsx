import type { Task } from '../../core/week/types';
import { GhostButton, type CardActions } from '../cards/TaskCard';

const STATUS_BADGES = {
  completed: { text: 'Done', modifier: 'done' },
  in_progress: { text: 'In progress', modifier: 'running' },
  idle: { text: 'Ready', modifier: 'ready' },
} as const;

interface OrbitNodeCardProps {
  task: Task;
  actions: CardActions;
  ghostDeploying: boolean;
}

/** The open node's card: status, title, duration and the buttons for its status. */
export function OrbitNodeCard({ task, actions, ghostDeploying }: OrbitNodeCardProps) {
  const badge = STATUS_BADGES[task.status] ?? STATUS_BADGES.idle;
  return (
    <div className="orbital-card" role="group" aria-label={task.title}>
      <span className={`orbital-card__status orbital-card__status--${badge.modifier}`}>
        {badge.text}
      </span>
      <h3 className="orbital-card__title">{task.title}</h3>
      <p className="orbital-card__duration">{task.duration}</p>
      <div className="orbital-card__actions">
        {task.status === 'idle' && (
          <>
            <button
              type="button"
              className="task-card__btn task-card__btn--primary"
              onClick={() => actions.start(task.id)}
            >
              Start
            </button>
            {actions.deployGhost && (
              <GhostButton task={task} actions={actions} deploying={ghostDeploying} />
            )}
          </>
        )}
        {task.status === 'in_progress' && (
          <button
            type="button"
            className="task-card__btn task-card__btn--primary"
            onClick={() => actions.end(task.id)}
          >
            End task
          </button>
        )}
        {task.status === 'completed' && (
          <button type="button" className="task-card__btn" onClick={() => actions.reset(task.id)}>
            Undo
          </button>
        )}
      </div>
    </div>
  );
}
