import { useDroppable } from '@dnd-kit/core';
import { LogOut, RotateCcw, Settings, Sparkles, Sunrise } from 'lucide-react';
import { memo, type ReactNode } from 'react';
import type { Task } from '../../core/week/types';
import type { CardActions } from '../cards/TaskCard';
import { OrbitalStage } from './OrbitalStage';

/** The core counts completed days out of seven. */
const DAYS_IN_WEEK = 7;

export interface OrbitalDockProps {
  pool: readonly Task[];
  draggingId: string | null;
  actions: CardActions;
  completedDayCount: number;
  ghostDeployingId?: string | null;
  onAddCustom?: () => void;
  onResetWeek?: () => void;
  onStartNewDay?: () => void;
  email?: string;
  onLogout?: () => void;
  initials: string;
  onOpenSettings?: () => void;
  settingsOpen?: boolean;
  /** The desktop link indicator, drawn beside the e-mail when given. */
  linkIndicator?: ReactNode;
}

function SettingsButton({ onOpen, active }: { onOpen: () => void; active: boolean }) {
  return (
    <button
      type="button"
      className={`orbital-dock__settings-btn${active ? ' orbital-dock__settings-btn--active' : ''}`}
      aria-label="Open settings"
      title="Settings"
      onClick={onOpen}
    >
      <Settings size={16} aria-hidden />
    </button>
  );
}

/** The To-do pool beside the week: header, actions, account and the orbit. A drop target. */
function OrbitalDockView({
  pool,
  draggingId,
  actions,
  completedDayCount,
  ghostDeployingId = null,
  onAddCustom,
  onResetWeek,
  onStartNewDay,
  email,
  onLogout,
  initials,
  onOpenSettings,
  settingsOpen = false,
  linkIndicator,
}: OrbitalDockProps) {
  const { setNodeRef, isOver } = useDroppable({ id: 'backlog' });

  return (
    <aside
      ref={setNodeRef}
      className={`orbital-dock${isOver ? ' orbital-dock--over' : ''}`}
      aria-label="To do — drag tasks onto a day"
    >
      <header className="orbital-dock__header">
        <h2 className="orbital-dock__title">To do</h2>
        <span className="orbital-dock__count">{pool.length}</span>
        {onOpenSettings && <SettingsButton onOpen={onOpenSettings} active={settingsOpen} />}
      </header>
      <p className="orbital-dock__hint">Drag a task from the orbit onto a day — or tap to start</p>
      <div className="orbital-dock__actions">
        {onAddCustom && (
          <button type="button" className="orbital-dock__action" onClick={onAddCustom}>
            <Sparkles size={14} aria-hidden />
            Add custom task
          </button>
        )}
        {onStartNewDay && (
          <button
            type="button"
            className="orbital-dock__action"
            title="Drop a fresh set of tasks into To do — past days and stats stay untouched"
            onClick={onStartNewDay}
          >
            <Sunrise size={14} aria-hidden />
            New day
          </button>
        )}
        {onResetWeek && (
          <button type="button" className="orbital-dock__action" onClick={onResetWeek}>
            <RotateCcw size={14} aria-hidden />
            Reset week
          </button>
        )}
      </div>
      {(email !== undefined || onLogout) && (
        <div className="orbital-dock__account">
          {linkIndicator}
          <span className="orbital-dock__email" title={email}>
            {email}
          </span>
          {onLogout && (
            <button type="button" className="orbital-dock__logout" onClick={onLogout}>
              <LogOut size={14} aria-hidden />
              Log out
            </button>
          )}
        </div>
      )}
      <div className="orbital-dock__orbit">
        {pool.length === 0 ? (
          <div className="orbital-empty">
            <span className="orbital-empty__check" aria-hidden>
              ✓
            </span>
            <p className="orbital-empty__text">Every task is scheduled across the week</p>
          </div>
        ) : (
          <OrbitalStage
            pool={pool}
            draggingId={draggingId}
            actions={actions}
            ghostDeployingId={ghostDeployingId}
            centerValue={completedDayCount}
            centerMax={DAYS_IN_WEEK}
          />
        )}
      </div>
      <footer className="orbital-dock__footer">
        <span className="orbital-dock__avatar" aria-hidden>
          {initials}
        </span>
        {onOpenSettings && <SettingsButton onOpen={onOpenSettings} active={settingsOpen} />}
      </footer>
    </aside>
  );
}

export const OrbitalDock = memo(OrbitalDockView);
