import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import '../../styles/dialogs.css';

export interface BoardDialogProps {
  /** Element id of the title, which labels the dialog. */
  titleId: string;
  title: ReactNode;
  subtitle?: ReactNode;
  /** Round badge before the title. */
  icon?: ReactNode;
  /** Modifier class of the panel, e.g. "add-task-modal". */
  className?: string;
  /** Without it the dialog cannot be left: no close button, the backdrop does nothing. */
  onClose?: () => void;
  children: ReactNode;
}

/** The frame shared by the board's dialogs: backdrop, panel, header with close button. */
export function BoardDialog({
  titleId,
  title,
  subtitle,
  icon,
  className,
  onClose,
  children,
}: BoardDialogProps) {
  return (
    <div className="schedule-modal-backdrop" onClick={onClose} data-testid="dialog-backdrop">
      <div
        className={className ? `schedule-modal ${className}` : 'schedule-modal'}
        role="dialog"
        aria-labelledby={titleId}
        onClick={(event) => event.stopPropagation()}
      >
        <header className="schedule-modal__header">
          {icon && <span className="schedule-modal__icon">{icon}</span>}
          <div className="schedule-modal__heading">
            <h2 className="schedule-modal__title" id={titleId}>
              {title}
            </h2>
            {subtitle && <p className="schedule-modal__subtitle">{subtitle}</p>}
          </div>
          {onClose && (
            <button
              type="button"
              className="schedule-modal__close"
              aria-label="Close"
              onClick={onClose}
            >
              <X size={16} aria-hidden="true" />
            </button>
          )}
        </header>
        <div className="schedule-modal__body">{children}</div>
      </div>
    </div>
  );
}
