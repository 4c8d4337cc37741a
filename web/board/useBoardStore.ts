import { useEffect, useState } from 'react';
import { analyzeWeekForReset } from '../ai/analysis/request';
import { createWeekSyncApi } from '../core/api/weekSyncApi';
import { WeekStore } from '../core/week/store';

/**
 * The week store of the signed-in user, created when the board is shown and
 * torn down (which stores the week locally) when it goes. Null until the
 * first effect has run.
 */
export function useBoardStore(userId: number): WeekStore | null {
  const [store, setStore] = useState<WeekStore | null>(null);
  useEffect(() => {
    const created = new WeekStore({
      userId,
      api: createWeekSyncApi(),
      analyze: analyzeWeekForReset,
    });
    // The store lives exactly as long as this effect; the view follows it.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setStore(created);
    return () => {
      created.destroy();
      setStore((current) => (current === created ? null : current));
    };
  }, [userId]);
  return store;
}
