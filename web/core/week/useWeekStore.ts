import { useCallback, useRef, useSyncExternalStore } from 'react';
import type { WeekStore, WeekStoreSnapshot } from './store';

interface Selection<T> {
  snapshot: WeekStoreSnapshot;
  selector: (snapshot: WeekStoreSnapshot) => T;
  value: T;
}

/**
 * Reads a part of the store. The view re-renders only when the selected
 * value changes (by `isEqual`, identity by default), not on every change
 * of the week.
 */
export function useWeekStore<T>(
  store: Pick<WeekStore, 'subscribe' | 'getSnapshot'>,
  selector: (snapshot: WeekStoreSnapshot) => T,
  isEqual: (a: T, b: T) => boolean = Object.is,
): T {
  const last = useRef<Selection<T> | null>(null);

  const getSelection = useCallback((): T => {
    const snapshot = store.getSnapshot();
    const previous = last.current;
    if (previous && previous.snapshot === snapshot && previous.selector === selector) {
      return previous.value;
    }
    const value = selector(snapshot);
    if (previous && isEqual(previous.value, value)) {
      last.current = { snapshot, selector, value: previous.value };
      return previous.value;
    }
    last.current = { snapshot, selector, value };
    return value;
  }, [store, selector, isEqual]);

  return useSyncExternalStore(store.subscribe, getSelection, getSelection);
}
