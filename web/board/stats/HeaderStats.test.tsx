import { render, screen, within } from '@testing-library/react';
import { defaultWeekStats } from '../../core/week/model';
import type { Keystone } from '../../core/week/types';
import { HeaderStats } from './HeaderStats';

describe('HeaderStats', () => {
  it('draws a ring per chip with its own gradient and only a dot at 0 %', () => {
    const { container } = render(<HeaderStats weekStats={defaultWeekStats()} cards={[]} />);
    const chips = screen.getAllByRole('listitem');
    expect(chips).toHaveLength(10);
    expect(chips[0]).toHaveTextContent('Workout0/5');
    expect(container.querySelector('#stat-ring-grad-fitness')).not.toBeNull();
    expect(container.querySelector('#stat-ring-grad-run')).not.toBeNull();
    const arcs = [...container.querySelectorAll('.stat-ring__progress')];
    expect(arcs.every((arc) => arc.getAttribute('visibility') === 'hidden')).toBe(true);
    expect(container.querySelectorAll('.stat-ring__dot')).toHaveLength(10);
    expect(container.querySelector('svg')).toHaveAttribute('aria-hidden', 'true');
  });

  it('grows the arc with the counter and marks a reached target complete', () => {
    const keystones: Keystone[] = [
      {
        id: 'preset-training',
        taskType: 'fitness',
        title: 'Training',
        duration: '1–2h',
        weeklyTarget: 5,
      },
      {
        id: 'preset-supplements',
        taskType: 'creatine',
        title: 'Creatine',
        duration: '~2 min',
        weeklyTarget: 7,
      },
    ];
    const stats = {
      ...defaultWeekStats(),
      fitness: { done: 1, target: 5 },
      creatine: { done: 7, target: 7 },
    };
    render(<HeaderStats weekStats={stats} keystones={keystones} cards={[]} />);
    const [training, creatine] = screen.getAllByRole('listitem') as [HTMLElement, HTMLElement];
    expect(training).not.toHaveClass('stat-chip--complete');
    const arc = training.querySelector('.stat-ring__progress');
    expect(arc).toHaveAttribute('visibility', 'visible');
    expect(arc).toHaveAttribute('stroke', 'url(#stat-ring-grad-preset-training)');
    const [dash] = (arc?.getAttribute('stroke-dasharray') ?? '').split(' ').map(Number);
    expect(dash).toBeCloseTo((2 * Math.PI * 18.75) / 5);
    expect(creatine).toHaveClass('stat-chip--complete');
    expect(within(creatine).getByText('7')).toHaveClass('stat-chip__done');
  });
});
