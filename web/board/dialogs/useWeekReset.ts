import { useCallback, useEffect, useRef, useState } from 'react';
import type { WeekAnalysis } from '../../ai/analysis/types';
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
 * week; its analysis leads to the report, anything else to the fresh week.
 */
export function useWeekReset(
  summarizeAndResetWeek: () => Promise<WeekAnalysis | null | undefined>,
): WeekResetControls {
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
    let result: Promise<WeekAnalysis | null | undefined>;
    try {
      result = resetRef.current();
    } catch (error) {
      result = Promise.reject(error);
    }
    result
      .then(
        (analysis): ResetPhase =>
          analysis ? { kind: 'analysis', data: analysis } : { kind: 'fresh' },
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
