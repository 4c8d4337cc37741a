import { act, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { analysisAnswer } from './analysis.fixture';
import type { WeekAnalysis } from './types';
import { useWeekAnalysis } from './useWeekAnalysis';
import { WeekAnalysisModal } from './WeekAnalysisModal';

describe('WeekAnalysisModal', () => {
  it('shows the loading ring text', () => {
    render(<WeekAnalysisModal state={{ kind: 'loading' }} onClose={vi.fn()} />);
    expect(screen.getByRole('dialog', { name: 'AI analysis of your week' })).toBeInTheDocument();
    expect(
      screen.getByText('Analyzing your week … finding patterns across your best days.'),
    ).toBeInTheDocument();
  });

  it('shows the error with "Try again" only when a retry is offered', async () => {
    const onRetry = vi.fn();
    const { rerender } = render(
      <WeekAnalysisModal
        state={{ kind: 'error', message: 'API responded 404' }}
        onClose={vi.fn()}
        onRetry={onRetry}
      />,
    );
    expect(screen.getByText('Could not load the analysis: API responded 404')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onRetry).toHaveBeenCalledTimes(1);
    rerender(<WeekAnalysisModal state={{ kind: 'error', message: 'x' }} onClose={vi.fn()} />);
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
  });

  it('shows the report with the template and its suggested times', async () => {
    const onClose = vi.fn();
    const data: WeekAnalysis = {
      ...analysisAnswer,
      template: {
        name: 'Strong Wednesday',
        orderedTasks: [
          { taskType: 'fitness', title: 'Workout', suggestedTime: '07:00' },
          { taskType: 'healthy', title: 'Eat clean' },
        ],
      },
    };
    render(<WeekAnalysisModal state={{ kind: 'ready', data }} onClose={onClose} />);
    expect(screen.getByText('Mornings carried the week.')).toBeInTheDocument();
    expect(screen.getByText('Best day — Wednesday')).toBeInTheDocument();
    expect(screen.getByText('Completion').parentElement ?? null).toHaveTextContent(
      'Completion 83%',
    );
    expect(screen.getByRole('img', { name: '4 out of 5 stars' })).toBeInTheDocument();
    expect(screen.getByText('Template: Strong Wednesday')).toBeInTheDocument();
    const items = screen.getAllByRole('listitem').map((item) => item.textContent);
    expect(items).toEqual(['1Workout', '1Workout07:00', '2Eat clean']);
    const [, close] = screen.getAllByRole('button', { name: 'Close' }) as [
      HTMLElement,
      HTMLElement,
    ];
    await userEvent.click(close);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('useWeekAnalysis', () => {
  it('reopens with the result when closed while loading', async () => {
    let finish!: (value: WeekAnalysis) => void;
    const request = vi.fn(() => new Promise<WeekAnalysis>((resolve) => (finish = resolve)));
    const { result } = renderHook(() => useWeekAnalysis(request));
    act(() => result.current.start());
    expect(result.current.state).toEqual({ kind: 'loading' });
    act(() => result.current.close());
    expect(result.current.state).toBeNull();
    await act(async () => finish(analysisAnswer));
    expect(result.current.state).toEqual({ kind: 'ready', data: analysisAnswer });
  });

  it('shows the failure text, or the fallback, and retries', async () => {
    const request = vi
      .fn<() => Promise<WeekAnalysis>>()
      .mockRejectedValueOnce(new Error('Model overloaded'))
      .mockRejectedValueOnce(new Error(''))
      .mockResolvedValueOnce(analysisAnswer);
    const { result } = renderHook(() => useWeekAnalysis(request));
    await act(async () => result.current.start());
    expect(result.current.state).toEqual({ kind: 'error', message: 'Model overloaded' });
    await act(async () => result.current.start());
    expect(result.current.state).toEqual({
      kind: 'error',
      message: 'Unknown error. Try again in a moment.',
    });
    await act(async () => result.current.start());
    expect(result.current.state?.kind).toBe('ready');
    expect(request).toHaveBeenCalledTimes(3);
  });

  it('lets only the newest request set the state', async () => {
    const finishers: ((value: WeekAnalysis) => void)[] = [];
    const request = () => new Promise<WeekAnalysis>((resolve) => finishers.push(resolve));
    const { result } = renderHook(() => useWeekAnalysis(request));
    act(() => result.current.start());
    act(() => result.current.start());
    await act(async () => finishers[1]?.(analysisAnswer));
    await act(async () => finishers[0]?.({ ...analysisAnswer, summary: 'stale' }));
    expect(result.current.state).toEqual({ kind: 'ready', data: analysisAnswer });
  });
});
