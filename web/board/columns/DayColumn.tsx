import { useDroppable } from '@dnd-kit/core';
import { SortableContext, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CalendarClock, ListChecks, Sparkles } from 'lucide-react';
import { memo } from 'react';
import type { DayId, Task } from '../../core/week/types';
import { SortableTaskCard } from '../cards/SortableTaskCard';
import { TaskCard, type CardActions } from '../cards/TaskCard';
import { isFrozen } from '../cards/taskFlags';
import { summarizeColumn } from './columnSummary';

export interface DayColumnProps {
  dayId: DayId;
  title: string;
  subtitle: string;
  tasks: readonly Task[];
  /** The dragged task's id, when it stands in this column. */
  draggingId: string | null;
  actions: CardActions;
  /** The day is listed in the week's completed days. */
  listedComplete: boolean;
  isToday: boolean;
  onViewSchedule(day: DayId): void;
  onViewDayOverview(day: DayId): void;
  /** The AI day plan; the button shows only when this is given. */
  onPlanWithAI?: (day: DayId) => void;
  planning?: boolean;
  hasOpenPoolTasks?: boolean;
  recentlyPlaced?: ReadonlySet<string>;
  ghostDeployingId?: string | null;
}

const NOTHING_PLACED: ReadonlySet<string> = new Set();

function DayColumnView({
  dayId,
  title,
  subtitle,
  tasks,
  draggingId,
  actions,
  listedComplete,
  isToday,
  onViewSchedule,
  onViewDayOverview,
  onPlanWithAI,
  planning = false,
  hasOpenPoolTasks = false,
  recentlyPlaced = NOTHING_PLACED,
  ghostDeployingId = null,
}: DayColumnProps) {
  const summary = summarizeColumn(tasks, listedComplete);
  const { setNodeRef, isOver } = useDroppable({ id: dayId });
  const sortableIds = summary.activeTasks.map((task) => task.id);

  const classes = ['column'];
  if (summary.complete) classes.push('column--completed');
  if (isOver) classes.push('column--over');
  if (isToday) classes.push('column--today');

  return (
    <section
      ref={setNodeRef}
      id={`column-${dayId}`}
      className={classes.join(' ')}
      aria-label={title}
    >
      <header className="column__header">
        <div className="column__heading">
          <h2 className="column__title">
            {title}
            {summary.complete && <span className="column__check"> ✓</span>}
          </h2>
          <p className="column__subtitle">{subtitle}</p>
          {summary.complete ? (
            <p className="column__progress column__progress--complete">Complete</p>
          ) : (
            summary.activeDone > 0 && <p className="column__progress">{summary.activeDone} done</p>
          )}
        </div>
        <span className="column__count" aria-label={`${summary.count} tasks`}>
          {summary.count}
        </span>
      </header>
      {(summary.showSchedule || summary.showOverview || (onPlanWithAI && summary.showPlan)) && (
        <div className="column__actions">
          {summary.showSchedule && (
            <button type="button" className="column__btn" onClick={() => onViewSchedule(dayId)}>
              <CalendarClock size={14} aria-hidden />
              See day schedule
            </button>
          )}
          {onPlanWithAI && summary.showPlan && (
            <button
              type="button"
              className={`column__btn column__plan-btn${planning ? ' column__plan-btn--loading' : ''}`}
              aria-busy={planning}
              disabled={planning || !hasOpenPoolTasks}
              onClick={() => onPlanWithAI(dayId)}
            >
              <Sparkles size={14} aria-hidden />
              {planning ? 'AI is planning…' : 'Plan my day with AI'}
            </button>
          )}
          {summary.showOverview && (
            <button type="button" className="column__btn" onClick={() => onViewDayOverview(dayId)}>
              <ListChecks size={14} aria-hidden />
              See day overview
            </button>
          )}
        </div>
      )}
      <div className="column__cards">
        {tasks.length === 0 ? (
          <div className="column__empty">Drag tasks here from To do</div>
        ) : (
          <SortableContext items={sortableIds} strategy={verticalListSortingStrategy}>
            {tasks.map((task, index) =>
              isFrozen(task) ? (
                <TaskCard key={task.id} task={task} actions={actions} />
              ) : (
                <SortableTaskCard
                  key={task.id}
                  task={task}
                  actions={actions}
                  dragging={task.id === draggingId}
                  justPlaced={recentlyPlaced.has(task.id)}
                  placementIndex={index}
                  ghostDeploying={task.id === ghostDeployingId}
                />
              ),
            )}
          </SortableContext>
        )}
      </div>
    </section>
  );
}

/** One day of the week: header, day buttons and the day's cards as one sortable list. */
export const DayColumn = memo(DayColumnView);
