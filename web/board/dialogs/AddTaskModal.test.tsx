import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AddTaskModal } from './AddTaskModal';

function setup() {
  const onAdd = vi.fn();
  const onClose = vi.fn();
  render(<AddTaskModal onAdd={onAdd} onClose={onClose} />);
  return { onAdd, onClose, user: userEvent.setup() };
}

describe('AddTaskModal', () => {
  it('keeps "Add task" disabled and ignores Enter while the title is blank', async () => {
    const { onAdd, onClose, user } = setup();
    const title = screen.getByPlaceholderText("e.g. Mom's birthday");
    expect(title).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Add task' })).toBeDisabled();
    await user.type(title, '   {Enter}');
    expect(screen.getByRole('button', { name: 'Add task' })).toBeDisabled();
    expect(onAdd).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('hands the texts over as typed with the chosen column, then closes', async () => {
    const { onAdd, onClose, user } = setup();
    const choices = screen.getAllByRole('option').map((option) => option.textContent);
    expect(choices).toEqual([
      'To do',
      'Monday',
      'Tuesday',
      'Wednesday',
      'Thursday',
      'Friday',
      'Saturday',
      'Sunday',
    ]);
    await user.type(screen.getByLabelText('Title'), '  Dentist  ');
    await user.selectOptions(screen.getByLabelText('Add to'), 'Wednesday');
    await user.click(screen.getByRole('button', { name: 'Add task' }));
    expect(onAdd).toHaveBeenCalledWith('  Dentist  ', '', 'onsdag');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('adds to the pool by default when Enter submits from the duration field', async () => {
    const { onAdd, user } = setup();
    await user.type(screen.getByLabelText('Title'), 'Visit');
    await user.type(screen.getByLabelText('Duration (optional)'), '2h{Enter}');
    expect(onAdd).toHaveBeenCalledWith('Visit', '2h', 'backlog');
  });

  it('stops the fields at 60 and 20 characters', async () => {
    const { user } = setup();
    await user.type(screen.getByLabelText('Title'), 'x'.repeat(70));
    await user.type(screen.getByLabelText('Duration (optional)'), 'y'.repeat(30));
    expect(screen.getByLabelText('Title')).toHaveValue('x'.repeat(60));
    expect(screen.getByLabelText('Duration (optional)')).toHaveValue('y'.repeat(20));
  });

  it.each([
    ['Cancel', () => screen.getByRole('button', { name: 'Cancel' })],
    ['the close button', () => screen.getByRole('button', { name: 'Close' })],
    ['the backdrop', () => screen.getByTestId('dialog-backdrop')],
  ])('closes without adding by %s, but not by a click inside the panel', async (_, target) => {
    const { onAdd, onClose, user } = setup();
    await user.type(screen.getByLabelText('Title'), 'Dentist');
    await user.click(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
    await user.click(target());
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onAdd).not.toHaveBeenCalled();
  });
});
