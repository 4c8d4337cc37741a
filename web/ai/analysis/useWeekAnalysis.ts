import { useCallback, useEffect, useRef, useState } from 'react';
import { analysisErrorMessage } from './request';
import type { AnalysisState, WeekAnalysis } from './types';

export interface WeekAnalysisControls {
  /** None while the dialog is closed. */
  state: AnalysisState | null;
  start: () => void;
  close: () => void;
}

/**
 * The board's week analysis: opening starts a request; closing does not
 * cancel it, and its result opens the dialog again. Only the newest request
 * may set the state, so an earlier one finishing late cannot overwrite it.
 */
export function useWeekAnalysis(request: () => Promise<WeekAnalysis>): WeekAnalysisControls {
  const [state, setState] = useState<AnalysisState | null>(null);
  const latest = useRef(0);
  const mounted = useRef(false);
  const requestRef = useRef(request);
  useEffect(() => {
    requestRef.current = request;
  });
  useEffect(() => {
    mounted.current = true;
    return () => {
      // Anything still in flight belongs to a board that is gone.
      mounted.current = false;
    };
  }, []);

  const start = useCallback(() => {
    const id = latest.current + 1;
    latest.current = id;
    setState({ kind: 'loading' });
    requestRef.current().then(
      (data) => {
        if (mounted.current && latest.current === id) setState({ kind: 'ready', data });
      },
      (error: unknown) => {
        if (mounted.current && latest.current === id)
          setState({ kind: 'error', message: analysisErrorMessage(error) });
      },
    );
  }, []);

  const close = useCallback(() => setState(null), []);
  return { state, start, close };
}
