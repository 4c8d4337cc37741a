import { Sparkles } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { DAYS } from '../../core/week/model';
import type { ColumnId } from '../../core/week/types';
import { BoardDialog } from './BoardDialog';

export interface AddTaskModalProps {
  onClose: () => void;
  /** Receives the texts as typed; the store trims them. */
  onAdd: (title: string, duration: string, columnId: ColumnId) => void;
}

/** Creates a one-off task in the To-do pool or straight on a day. */
export function AddTaskModal({ onClose, onAdd }: AddTaskModalProps) {
  const [title, setTitle] = useState('');
  const [duration, setDuration] = useState('');
  const [columnId, setColumnId] = useState<ColumnId>('backlog');
  const canAdd = title.trim() !== '';

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!canAdd) return;
    onAdd(title, duration, columnId);
    onClose();
  }

  return (
    <BoardDialog
      titleId="add-task-title"
      title="Custom task"
      subtitle="Add a birthday, doctor's visit, meeting or any one-off"
      icon={<Sparkles size={18} aria-hidden="true" />}
      className="add-task-modal"
      onClose={onClose}
    >
      <form className="add-task-form" onSubmit={submit}>
        <label className="dialog-field">
          <span className="dialog-field__label">Title</span>
          <input
            className="dialog-field__input"
            type="text"
            value={title}
            maxLength={60}
            placeholder="e.g. Mom's birthday"
            autoFocus
            onChange={(event) => setTitle(event.target.value)}
          />
        </label>
        <label className="dialog-field">
          <span className="dialog-field__label">Duration (optional)</span>
          <input
            className="dialog-field__input"
            type="text"
            value={duration}
            maxLength={20}
            placeholder="e.g. 3h"
            onChange={(event) => setDuration(event.target.value)}
          />
        </label>
        <label className="dialog-field">
          <span className="dialog-field__label">Add to</span>
          <select
            className="dialog-field__input"
            value={columnId}
            onChange={(event) => setColumnId(event.target.value as ColumnId)}
          >
            <option value="backlog">To do</option>
            {DAYS.map((day) => (
              <option key={day.id} value={day.id}>
                {day.label}
              </option>
            ))}
          </select>
        </label>
        <div className="dialog-actions">
          <button type="button" className="dialog-button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="dialog-button dialog-button--primary" disabled={!canAdd}>
            Add task
          </button>
        </div>
      </form>
    </BoardDialog>
  );
}
