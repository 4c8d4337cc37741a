import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Task } from '../../core/week/types';
import { DayScheduleModal } from './DayScheduleModal';

function task(id: string, title: string, duration: string, columnOrder: number): Task {
  return {
    id,
    taskType: 'custom',
    title,
    duration,
    columnId: 'mandag',
    columnOrder,
    status: 'idle',
  };
}

const dayTasks = [
  task('w', 'Workout', '1–2h', 0),
  task('b', 'Work — 3h block', '3h', 1),
  task('e', 'Eat clean', '10–20 min', 2),
];

function renderSchedule(tasks: Task[], savedWakeTime?: string) {
  const onSave = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <DayScheduleModal
      day="mandag"
      dayLabel="Monday"
      tasks={tasks}
      savedWakeTime={savedWakeTime}
      onClose={onClose}
      onSaveWakeTime={onSave}
    />,
  );
  const rerender = (next: Task[]) =>
    view.rerender(
      <DayScheduleModal
        day="mandag"
        dayLabel="Monday"
        tasks={next}
        savedWakeTime={savedWakeTime}
        onClose={onClose}
        onSaveWakeTime={onSave}
      />,
    );
  return { onSave, onClose, rerender };
}

function entries() {
  return screen.queryAllByRole('listitem').map((item) => item.textContent);
}

describe('DayScheduleModal', () => {
  it('shows the saved day at once: summary, times and range notes', () => {
    renderSchedule(dayTasks, '07:00');
    expect(screen.getByRole('heading', { name: 'Schedule — Monday' })).toBeInTheDocument();
    expect(screen.getByText('3 tasks scheduled')).toBeInTheDocument();
    const summary = screen.getByText(/^Start/).parentElement;
    expect(summary).toHaveTextContent('Start 07:00End ~11:45Total 4h 45 min');
    expect(entries()).toEqual([
      '07:00→08:30Workout1–2h · ~1h 30 min (range midpoint)',
      '08:30→11:30Work — 3h block3h · ~3h',
      '11:30→11:45Eat clean10–20 min · ~15 min (range midpoint)',
    ]);
  });

  it('saves the wake time with "Show schedule" and hides the timeline when the time changes', async () => {
    const user = userEvent.setup();
    const { onSave } = renderSchedule(dayTasks);
    const show = screen.getByRole('button', { name: 'Show schedule' });
    expect(show).toBeDisabled();
    expect(entries()).toEqual([]);
    fireEvent.change(screen.getByLabelText('When do you wake up?'), { target: { value: '22:00' } });
    expect(entries()).toEqual([]);
    await user.click(show);
    expect(onSave).toHaveBeenCalledWith('mandag', '22:00');
    expect(entries().at(-1)).toMatch(/^02:30→02:45/);
    fireEvent.change(screen.getByLabelText('When do you wake up?'), { target: { value: '06:00' } });
    expect(entries()).toEqual([]);
    expect(onSave).toHaveBeenCalledTimes(1);
  });

  it('follows the column live while open', () => {
    const { rerender } = renderSchedule(dayTasks, '07:00');
    const [workout, , eat] = dayTasks as [Task, Task, Task];
    rerender([
      { ...eat, columnOrder: 0 },
      { ...workout, columnOrder: 1 },
    ]);
    expect(entries()).toEqual([
      '07:00→07:15Eat clean10–20 min · ~15 min (range midpoint)',
      '07:15→08:45Workout1–2h · ~1h 30 min (range midpoint)',
    ]);
    expect(screen.getByText('2 tasks scheduled')).toBeInTheDocument();
  });

  it('shows no timeline for a day without tasks, and no note for a hyphen range', () => {
    const { rerender } = renderSchedule([], '07:00');
    expect(screen.queryByRole('list')).toBeNull();
    rerender([task('x', 'Call', '1-2h', 0)]);
    const list = screen.getByRole('list');
    expect(within(list).getByRole('listitem')).toHaveTextContent(
      '07:00→08:30Call1-2h · ~1h 30 min',
    );
    expect(within(list).queryByText(/range midpoint/)).toBeNull();
  });
});
