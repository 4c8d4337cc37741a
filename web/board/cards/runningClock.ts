import { createContext, useContext } from 'react';

/**
 * The time of the board's last redraw of running tasks. Only the status
 * lines of running cards read it, so the 30-second redraw touches nothing
 * else.
 */
export const RunningClockContext = createContext<number>(0);

export function useRunningClock(): number {
  return useContext(RunningClockContext);
}
