import { act, fireEvent, render, screen } from '@testing-library/react';
import Onboarding from './Onboarding';

function click(name: string | RegExp) {
  fireEvent.click(screen.getByRole('button', { name }));
}

function addOwnHabit(text: string) {
  fireEvent.change(screen.getByRole('textbox'), { target: { value: text } });
  click('Add');
}

describe('Onboarding', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('hands over identity and habits in the order chosen after the preparation step', () => {
    vi.setSystemTime(new Date(2026, 0, 5, 9, 0));
    const onComplete = vi.fn();
    render(<Onboarding onComplete={onComplete} />);

    expect(screen.getByText('Step 1 of 3')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Next/ })).toBeDisabled();
    click(/The Operator/);
    expect(screen.getByText('1 selected')).toBeInTheDocument();
    click(/Next/);

    click(/^Training/);
    click(/^Deep work/);
    addOwnHabit('  Journal ');
    expect(screen.getByText('3 of 3 selected')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /^Reading/ })).toBeDisabled();
    click(/Next/);

    expect(screen.getByText(/reading your goals/)).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(2499));
    expect(onComplete).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onComplete).toHaveBeenCalledExactlyOnceWith({
      identity: 'structured',
      habits: ['training', 'work'],
      customHabits: ['Journal'],
      completedAt: new Date(2026, 0, 5, 9, 0).getTime() + 2500,
    });
  });

  it('shows the replacing hint for 2.8 s and drops the last preset', () => {
    render(<Onboarding onComplete={vi.fn()} />);
    click(/The Biohacker/);
    click(/Next/);
    click(/^Deep work/);
    click(/^Training/);
    click(/^Reading/);
    addOwnHabit('Journal');

    expect(screen.getByText('Replacing your last preset pick to make room.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /^Reading/ })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
    expect(screen.getByText('3 of 3 selected')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(2800));
    expect(screen.queryByText(/Replacing your last preset/)).not.toBeInTheDocument();
  });

  it('keeps answers across Back and blocks Next outside two or three habits', () => {
    render(<Onboarding onComplete={vi.fn()} />);
    click(/The Entrepreneur/);
    click(/Next/);
    click(/^Reading/);
    expect(screen.getByRole('button', { name: /Next/ })).toBeDisabled();
    click(/Back/);
    expect(screen.getByRole('button', { name: /The Entrepreneur/ })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    click(/Next/);
    expect(screen.getByRole('button', { name: /^Reading/ })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    click(/^Reading/);
    for (const habit of ['A', 'B', 'C', 'D']) addOwnHabit(habit);
    expect(screen.getByText('4 of 3 selected')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Next/ })).toBeDisabled();
    click('Remove B');
    expect(screen.getByRole('button', { name: /Next/ })).toBeEnabled();
  });
});
