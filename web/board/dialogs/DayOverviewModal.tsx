import { CircleCheck, Sparkles, Star } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { DayId, DayRecord } from '../../core/week/types';
import { BoardDialog } from './BoardDialog';
import {
  formatCompletedAt,
  ratingHint,
  routineShares,
  taskTypeLabel,
  type RoutineShare,
} from './dayOverview';

/** Completed days needed before the week analysis is offered. */
export const ANALYSIS_MIN_DAYS = 3;

export interface DayOverviewModalProps {
  day: DayId;
  dayLabel: string;
  record: DayRecord;
  dayHistory: Partial<Record<DayId, DayRecord>>;
  completedDayCount: number;
  onClose: () => void;
  onRate: (day: DayId, rating: number) => void;
  onClearRating: (day: DayId) => void;
  onAnalyzeWeek: () => void;
}

/** A completed day: its rating, the week's leading routine, its tasks and the way to the analysis. */
export function DayOverviewModal({
  day,
  dayLabel,
  record,
  dayHistory,
  completedDayCount,
  onClose,
  onRate,
  onClearRating,
  onAnalyzeWeek,
}: DayOverviewModalProps) {
  const shares = useMemo(() => routineShares(dayHistory), [dayHistory]);
  const canAnalyze = completedDayCount >= ANALYSIS_MIN_DAYS;
  return (
    <BoardDialog
      titleId="day-overview-title"
      title={`${dayLabel} — complete`}
      subtitle={`${record.tasks.length} tasks · ${formatCompletedAt(record.completedAt)}`}
      className="day-overview-modal"
      onClose={onClose}
    >
      <DayRating
        rating={record.rating}
        onRate={(rating) => onRate(day, rating)}
        onClear={() => onClearRating(day)}
      />
      {shares.length > 0 && <RoutineInsight shares={shares} />}
      <section className="overview-section">
        <h3 className="overview-section__heading">Tasks for this day</h3>
        <ol className="overview-tasks">
          {record.tasks.map((task, index) => (
            <li key={index} className="overview-task">
              <CircleCheck size={16} aria-hidden="true" className="overview-task__check" />
              <div>
                <div className="overview-task__title">{task.title}</div>
                <div className="overview-task__meta">
                  {task.duration} · {taskTypeLabel(task.taskType)}
                </div>
              </div>
            </li>
          ))}
        </ol>
      </section>
      <section className="overview-section overview-ai">
        <button
          type="button"
          className="dialog-button dialog-button--primary overview-ai__button"
          disabled={!canAnalyze}
          onClick={onAnalyzeWeek}
        >
          <Sparkles size={16} aria-hidden="true" />
          Analyze my week with AI
        </button>
        <p className="dialog-hint">
          {canAnalyze
            ? 'We find the pattern across your best days and build a template.'
            : `Available after at least ${ANALYSIS_MIN_DAYS} completed days (you have ${completedDayCount}).`}
        </p>
      </section>
    </BoardDialog>
  );
}

interface DayRatingProps {
  rating: number | undefined;
  onRate: (rating: number) => void;
  onClear: () => void;
}

function DayRating({ rating, onRate, onClear }: DayRatingProps) {
  const [hovered, setHovered] = useState<number | null>(null);
  const shown = hovered ?? rating ?? 0;
  return (
    <section className="overview-section day-rating">
      <svg className="day-rating__defs" width="0" height="0" aria-hidden="true">
        <defs>
          <linearGradient id="day-rating-star-grad" x1="0%" y1="0%" x2="100%" y2="100%">
            <stop offset="0%" stopColor="#8b5cf6" />
            <stop offset="50%" stopColor="#3b82f6" />
            <stop offset="100%" stopColor="#2dd4bf" />
          </linearGradient>
        </defs>
      </svg>
      <div className="day-rating__head">
        <span className="day-rating__label">Rate the day</span>
        <span className="day-rating__hint">{ratingHint(shown)}</span>
      </div>
      <div className="day-rating__row">
        <div
          className="day-rating__stars"
          role="radiogroup"
          aria-label="Star rating for this day"
          onMouseLeave={() => setHovered(null)}
        >
          {[1, 2, 3, 4, 5].map((star) => (
            <button
              key={star}
              type="button"
              role="radio"
              aria-checked={star === rating}
              aria-label={star === 1 ? '1 star' : `${star} stars`}
              className={
                star <= shown ? 'day-rating__star day-rating__star--filled' : 'day-rating__star'
              }
              onMouseEnter={() => setHovered(star)}
              onFocus={() => setHovered(star)}
              onBlur={() => setHovered(null)}
              onClick={() => onRate(star)}
            >
              <Star size={24} aria-hidden="true" />
            </button>
          ))}
        </div>
        {rating !== undefined && (
          <button
            type="button"
            className="day-rating__clear"
            aria-label="Clear rating"
            onClick={onClear}
          >
            Clear
          </button>
        )}
      </div>
    </section>
  );
}

function RoutineInsight({ shares }: { shares: RoutineShare[] }) {
  const [top] = shares;
  if (!top) return null;
  return (
    <section className="overview-section routine-insight">
      <p className="routine-insight__lead">The routine you hit most often this week:</p>
      <p className="routine-insight__top">
        <strong>{top.label}</strong> — {top.count} times ({top.share}% of all completed tasks)
      </p>
      <ul className="routine-insight__bars">
        {shares.map((entry) => (
          <li key={entry.taskType} className="routine-bar">
            <span className="routine-bar__label">{entry.label}</span>
            <span className="routine-bar__track">
              <span className="routine-bar__fill" style={{ width: `${entry.share}%` }} />
            </span>
            <span className="routine-bar__count">{entry.count}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
