import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { DayRecord } from '../../core/week/types';
import { DayOverviewModal } from './DayOverviewModal';

const monday: DayRecord = {
  day: 'mandag',
  completedAt: new Date(2026, 11, 14, 13, 5).getTime(),
  tasks: [
    { taskType: 'fitness', title: 'Workout', duration: '1–2h', completedAt: 1 },
    { taskType: 'healthy', title: 'Eat clean', duration: '10–20 min', completedAt: 2 },
  ],
};

function renderOverview(record: DayRecord, completedDayCount = 1) {
  const handlers = {
    onClose: vi.fn(),
    onRate: vi.fn(),
    onClearRating: vi.fn(),
    onAnalyzeWeek: vi.fn(),
  };
  render(
    <DayOverviewModal
      day="mandag"
      dayLabel="Monday"
      record={record}
      dayHistory={{ mandag: record }}
      completedDayCount={completedDayCount}
      {...handlers}
    />,
  );
  return { ...handlers, user: userEvent.setup() };
}

function filledStars() {
  return screen
    .getAllByRole('radio')
    .filter((star) => star.classList.contains('day-rating__star--filled')).length;
}

describe('DayOverviewModal', () => {
  it('shows the day, its tasks and the leading routine', () => {
    renderOverview(monday);
    expect(screen.getByRole('dialog', { name: 'Monday — complete' })).toBeInTheDocument();
    expect(screen.getByText('2 tasks · Mon, Dec 14, 01:05 PM')).toBeInTheDocument();
    expect(screen.getByText(/of all completed tasks/)).toHaveTextContent(
      'Workout — 1 times (50% of all completed tasks)',
    );
    expect(screen.getByText('1–2h · Workout')).toBeInTheDocument();
    expect(screen.getByText('10–20 min · Eat clean')).toBeInTheDocument();
  });

  it('previews a hovered star and falls back to the stored rating', async () => {
    const { user, onRate } = renderOverview(monday);
    expect(filledStars()).toBe(0);
    expect(screen.getByText('How was the day?')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Clear rating' })).toBeNull();
    await user.hover(screen.getByRole('radio', { name: '4 stars' }));
    expect(filledStars()).toBe(4);
    expect(screen.getByText('Good day')).toBeInTheDocument();
    await user.unhover(screen.getByRole('radiogroup', { name: 'Star rating for this day' }));
    expect(filledStars()).toBe(0);
    expect(onRate).not.toHaveBeenCalled();
  });

  it('rates with a click and clears with "Clear"', async () => {
    const { user, onRate, onClearRating } = renderOverview({ ...monday, rating: 2 });
    expect(screen.getByRole('radio', { name: '2 stars' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('radio', { name: '1 star' })).toHaveAttribute('aria-checked', 'false');
    expect(filledStars()).toBe(2);
    expect(screen.getByText('Dragging')).toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: '5 stars' }));
    expect(onRate).toHaveBeenCalledWith('mandag', 5);
    await user.click(screen.getByRole('button', { name: 'Clear rating' }));
    expect(onClearRating).toHaveBeenCalledWith('mandag');
  });

  it.each([
    [2, true, 'Available after at least 3 completed days (you have 2).'],
    [3, false, 'We find the pattern across your best days and build a template.'],
  ])('with %i completed days the analysis button is disabled: %s', async (days, disabled, hint) => {
    const { user, onAnalyzeWeek } = renderOverview(monday, days);
    const button = screen.getByRole('button', { name: 'Analyze my week with AI' });
    expect(button.hasAttribute('disabled')).toBe(disabled);
    expect(screen.getByText(hint)).toBeInTheDocument();
    await user.click(button);
    expect(onAnalyzeWeek).toHaveBeenCalledTimes(disabled ? 0 : 1);
  });
});
