import { useEffect, useState } from 'react';

/** Running tasks show their elapsed time; it is redrawn this often. */
export const RUNNING_REDRAW_MS = 30_000;

/**
 * The time of the last redraw while a task is running; a timer runs only
 * while `running` is true. A task started since the last redraw shows
 * "<1 min" until the next one, which is what it would show anyway.
 */
export function useRunningTick(running: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = window.setInterval(() => setNow(Date.now()), RUNNING_REDRAW_MS);
    return () => window.clearInterval(timer);
  }, [running]);
  return now;
}
