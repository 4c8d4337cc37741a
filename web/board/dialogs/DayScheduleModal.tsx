import { useMemo, useState } from 'react';
import type { DayId, Task } from '../../core/week/types';
import { BoardDialog } from './BoardDialog';
import {
  buildTimeline,
  formatScheduleMinutes,
  isRangeDuration,
  type DayTimeline,
} from './schedule';

export interface DayScheduleModalProps {
  day: DayId;
  dayLabel: string;
  /** The day column's tasks, frozen ones included. */
  tasks: readonly Task[];
  savedWakeTime?: string;
  onClose: () => void;
  onSaveWakeTime: (day: DayId, time: string) => void;
}

/** The day's tasks laid end to end from the wake-up time. */
export function DayScheduleModal({
  day,
  dayLabel,
  tasks,
  savedWakeTime,
  onClose,
  onSaveWakeTime,
}: DayScheduleModalProps) {
  const [wakeTime, setWakeTime] = useState(savedWakeTime ?? '');
  const [shown, setShown] = useState(Boolean(savedWakeTime));
  const timeline = useMemo(
    () => (shown && wakeTime !== '' ? buildTimeline(tasks, wakeTime) : null),
    [shown, wakeTime, tasks],
  );

  function showSchedule() {
    onSaveWakeTime(day, wakeTime);
    setShown(true);
  }

  return (
    <BoardDialog
      titleId="schedule-modal-title"
      title={`Schedule — ${dayLabel}`}
      subtitle={`${tasks.length} tasks scheduled`}
      className="day-schedule-modal"
      onClose={onClose}
    >
      <section className="schedule-wake">
        <div className="schedule-wake__row">
          <label className="schedule-wake__label" htmlFor="wake-time">
            When do you wake up?
          </label>
          <input
            id="wake-time"
            className="dialog-field__input schedule-wake__input"
            type="time"
            value={wakeTime}
            onChange={(event) => {
              setWakeTime(event.target.value);
              setShown(false);
            }}
          />
          <button
            type="button"
            className="dialog-button dialog-button--primary"
            disabled={wakeTime === ''}
            onClick={showSchedule}
          >
            Show schedule
          </button>
        </div>
        <p className="dialog-hint">
          Tasks are scheduled in the order from your day column, starting from your wake time.
        </p>
      </section>
      {timeline && timeline.entries.length > 0 && (
        <Timeline wakeTime={wakeTime} timeline={timeline} />
      )}
    </BoardDialog>
  );
}

function Timeline({ wakeTime, timeline }: { wakeTime: string; timeline: DayTimeline }) {
  return (
    <section className="schedule-timeline" aria-label="Day schedule">
      <p className="schedule-timeline__summary">
        <span>
          Start <strong>{wakeTime}</strong>
        </span>
        <span>
          End ~<strong>{timeline.end}</strong>
        </span>
        <span>
          Total <strong>{formatScheduleMinutes(timeline.totalMinutes)}</strong>
        </span>
      </p>
      <ol className="schedule-timeline__list">
        {timeline.entries.map((entry) => (
          <li key={entry.task.id} className="schedule-entry">
            <div className="schedule-entry__times">
              <span className="schedule-entry__start">{entry.start}</span>
              <span className="schedule-entry__arrow" aria-hidden="true">
                →
              </span>
              <span className="schedule-entry__end">{entry.end}</span>
            </div>
            <div className="schedule-entry__body">
              <h3 className="schedule-entry__title">{entry.task.title}</h3>
              <p className="schedule-entry__meta">
                {entry.task.duration} · ~{formatScheduleMinutes(entry.minutes)}
                {isRangeDuration(entry.task.duration) && (
                  <span className="schedule-entry__note"> (range midpoint)</span>
                )}
              </p>
            </div>
          </li>
        ))}
      </ol>
    </section>
  );
}
