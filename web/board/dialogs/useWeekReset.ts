import { useCallback, useEffect, useRef, useState } from 'react';
import { readWeekAnalysis } from '../../ai/analysis/request';
import type { ResetPhase } from './resetPhase';

export interface WeekResetControls {
  /** None while the dialog is closed. */
  phase: ResetPhase | null;
  open: () => void;
  confirm: () => void;
  /** Cancel and close; ignored while the week is being analysed and wiped. */
  close: () => void;
}

/**
 * The board's week reset: confirm, then let the store analyse and wipe the
 * week. An analysis the report can draw leads to it; none, an incomplete one
 * or any failure leads to the fresh week.
 */
export function useWeekReset(summarizeAndResetWeek: () => Promise<unknown>): WeekResetControls {
  const [phase, setPhase] = useState<ResetPhase | null>(null);
  const running = useRef(false);
  const mounted = useRef(false);
  const resetRef = useRef(summarizeAndResetWeek);
  useEffect(() => {
    resetRef.current = summarizeAndResetWeek;
  });
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const open = useCallback(() => {
    if (!running.current) setPhase({ kind: 'confirm' });
  }, []);

  const confirm = useCallback(() => {
    if (running.current) return;
    running.current = true;
    setPhase({ kind: 'analyzing' });
    let result: Promise<unknown>;
    try {
      result = resetRef.current();
    } catch (error) {
      result = Promise.reject(error);
    }
    result
      .then(
        (answer): ResetPhase => {
          const analysis = readWeekAnalysis(answer);
          return analysis ? { kind: 'analysis', data: analysis } : { kind: 'fresh' };
        },
        (): ResetPhase => ({ kind: 'fresh' }),
      )
      .then((next) => {
        running.current = false;
        if (mounted.current) setPhase(next);
      });
  }, []);

  const close = useCallback(() => {
    if (!running.current) setPhase(null);
  }, []);

  return { phase, open, confirm, close };
}
