import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { analysisAnswer } from '../../ai/analysis/analysis.fixture';
import type { WeekAnalysis } from '../../ai/analysis/types';
import type { ResetPhase } from './resetPhase';
import { ResetWeekConfirmModal } from './ResetWeekConfirmModal';
import { useWeekReset } from './useWeekReset';

function renderReset(phase: ResetPhase) {
  const handlers = {
    onCancel: vi.fn(),
    onClose: vi.fn(),
    onConfirm: vi.fn(),
    onSaveTemplate: vi.fn(),
  };
  render(<ResetWeekConfirmModal phase={phase} {...handlers} />);
  return handlers;
}

function analysisPhase(
  bestDay: Partial<WeekAnalysis['bestDay']> = {},
  templateName?: string,
): ResetPhase {
  return {
    kind: 'analysis',
    data: {
      ...analysisAnswer,
      bestDay: { ...analysisAnswer.bestDay, ...bestDay },
      template: { ...analysisAnswer.template, name: templateName ?? analysisAnswer.template.name },
    },
  };
}

describe('ResetWeekConfirmModal', () => {
  it('asks first: "Cancel" and the backdrop cancel, the pill confirms', async () => {
    const user = userEvent.setup();
    const { onCancel, onConfirm } = renderReset({ kind: 'confirm' });
    expect(screen.getByRole('heading', { name: 'Reset the week?' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByTestId('dialog-backdrop'));
    expect(onCancel).toHaveBeenCalledTimes(2);
    await user.click(screen.getByRole('button', { name: 'Reset and see the weekly analysis' }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it('cannot be left while analysing', async () => {
    const user = userEvent.setup();
    const { onCancel, onClose } = renderReset({ kind: 'analyzing' });
    expect(screen.getByRole('heading', { name: 'Analyzing your week…' })).toBeInTheDocument();
    expect(screen.getByRole('progressbar', { name: 'Analyzing' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    await user.click(screen.getByTestId('dialog-backdrop'));
    await user.keyboard('{Escape}');
    expect(onCancel).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows the report: rate, stars and best-day steps', () => {
    renderReset(analysisPhase({ completionRate: 0.667, rating: 4 }));
    expect(screen.getByRole('heading', { name: 'Your week — AI report' })).toBeInTheDocument();
    expect(screen.getByText('Best day — Wednesday')).toBeInTheDocument();
    expect(screen.getByText('67%')).toBeInTheDocument();
    const stars = screen.getByRole('img', { name: '4 out of 5 stars' });
    expect(stars.querySelectorAll('.star-display__star--filled')).toHaveLength(4);
    expect(screen.getByLabelText('Template name')).toHaveValue('Strong Wednesday');
  });

  it('shows "Not rated" for a null rating and names a nameless template', () => {
    renderReset(analysisPhase({ rating: null }, ''));
    expect(screen.getByText('Not rated')).toBeInTheDocument();
    expect(screen.getByLabelText('Template name')).toHaveValue('My best-day template');
  });

  it('saves once, locks the form and closes by itself after 1.5 s', () => {
    vi.useFakeTimers();
    try {
      const { onSaveTemplate, onClose } = renderReset(analysisPhase());
      fireEvent.change(screen.getByLabelText('Template name'), { target: { value: '' } });
      fireEvent.click(
        screen.getByRole('button', { name: "Save this day's structure as a template" }),
      );
      expect(onSaveTemplate).toHaveBeenCalledWith('', analysisAnswer.template.orderedTasks);
      expect(screen.getByRole('status')).toHaveTextContent('✓ Template saved');
      expect(screen.queryByRole('button', { name: /Save this day/ })).toBeNull();
      expect(screen.getByLabelText('Template name')).toBeDisabled();
      expect(screen.getAllByRole('button', { name: 'Close' }).at(-1)).toBeDisabled();
      act(() => vi.advanceTimersByTime(1499));
      expect(onClose).not.toHaveBeenCalled();
      act(() => vi.advanceTimersByTime(1));
      expect(onClose).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('greets the fresh week', async () => {
    const user = userEvent.setup();
    const { onClose } = renderReset({ kind: 'fresh' });
    expect(screen.getByRole('heading', { name: 'Fresh week — go get it!' })).toBeInTheDocument();
    const [, close] = screen.getAllByRole('button', { name: 'Close' }) as [
      HTMLElement,
      HTMLElement,
    ];
    await user.click(close);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type Settle = ReturnType<typeof deferred<unknown>>;

describe('useWeekReset', () => {
  it.each([
    ['an analysis', (d: Settle) => d.resolve(analysisAnswer), 'analysis'],
    ['no analysis', (d: Settle) => d.resolve(null), 'fresh'],
    ['a failure', (d: Settle) => d.reject(new Error('x')), 'fresh'],
  ])(
    'goes from analysing to the phase for %s, holding the dialog open meanwhile',
    async (_, settle, kind) => {
      const pending = deferred<unknown>();
      const reset = vi.fn(() => pending.promise);
      const { result } = renderHook(() => useWeekReset(reset));
      act(() => result.current.open());
      expect(result.current.phase).toEqual({ kind: 'confirm' });
      act(() => result.current.confirm());
      act(() => result.current.confirm());
      act(() => result.current.close());
      expect(result.current.phase).toEqual({ kind: 'analyzing' });
      expect(reset).toHaveBeenCalledTimes(1);
      await act(async () => settle(pending));
      expect(result.current.phase?.kind).toBe(kind);
      act(() => result.current.close());
      expect(result.current.phase).toBeNull();
    },
  );

  it('treats an operation that throws at once as a failure', async () => {
    const { result } = renderHook(() =>
      useWeekReset(() => {
        throw new Error('boom');
      }),
    );
    await act(async () => result.current.confirm());
    expect(result.current.phase).toEqual({ kind: 'fresh' });
  });
});
