import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { parseAngle, ringAngleBringingLeft, spinOffsetSeconds } from './geometry';

export const AUTO_ROTATE_CLASS = 'orbital-orbit-ring--auto-rotate';

const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

/** Whether the ring may turn by itself: a non-empty pool, no reduced motion, no low-performance mode. */
export function isMotionAllowed(poolSize: number): boolean {
  if (poolSize === 0) return false;
  if (typeof window === 'undefined') return false;
  if (window.matchMedia?.(REDUCED_MOTION_QUERY).matches) return false;
  return document.documentElement.getAttribute('data-perf') !== 'low';
}

function currentAngle(ring: HTMLElement): string {
  return getComputedStyle(ring).getPropertyValue('--orbital-angle').trim() || '0deg';
}

export interface OrbitRotation {
  ringRef: RefObject<HTMLDivElement | null>;
  expandedId: string | null;
  /** Opens a node (turning the ring so it stands at the left) or closes it when already open. */
  toggle(taskId: string, index: number, count: number): void;
  /** Closes the open node, if any, and lets the ring turn again. */
  close(): void;
}

/**
 * The ring turns by one CSS animation of `--orbital-angle`; opening a node
 * stops it where it stands and turns it so the node is at the left, closing
 * resumes the animation from that angle through `--orbital-start-offset`.
 * Nothing here runs per frame.
 */
export function useOrbitRotation(poolSize: number): OrbitRotation {
  const ringRef = useRef<HTMLDivElement | null>(null);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [paused, setPaused] = useState(false);
  const motionAllowed = isMotionAllowed(poolSize);

  useEffect(() => {
    const ring = ringRef.current;
    if (!ring) return;
    if (!motionAllowed) {
      ring.classList.remove(AUTO_ROTATE_CLASS);
      return;
    }
    if (!paused && !ring.classList.contains(AUTO_ROTATE_CLASS)) {
      ring.style.removeProperty('--orbital-angle');
      ring.classList.add(AUTO_ROTATE_CLASS);
    }
  }, [motionAllowed, paused, poolSize]);

  const resume = useCallback(() => {
    const ring = ringRef.current;
    if (!ring) return;
    const inline = ring.style.getPropertyValue('--orbital-angle');
    const angle = parseAngle(inline || currentAngle(ring));
    ring.style.removeProperty('--orbital-angle');
    ring.style.setProperty('--orbital-start-offset', `${spinOffsetSeconds(angle)}s`);
    ring.classList.add(AUTO_ROTATE_CLASS);
  }, []);

  // Handlers read the newest state through a ref so that they stay stable
  // and the nodes need not redraw when another node opens.
  const latest = useRef({ expandedId, motionAllowed });
  useEffect(() => {
    latest.current = { expandedId, motionAllowed };
  });

  const close = useCallback(() => {
    if (latest.current.expandedId === null) return;
    latest.current.expandedId = null;
    setExpandedId(null);
    if (latest.current.motionAllowed) {
      setPaused(false);
      resume();
    }
  }, [resume]);

  const toggle = useCallback(
    (taskId: string, index: number, count: number) => {
      if (latest.current.expandedId === taskId) {
        close();
        return;
      }
      const ring = ringRef.current;
      if (ring) {
        const frozenAt = currentAngle(ring);
        ring.classList.remove(AUTO_ROTATE_CLASS);
        ring.style.setProperty('--orbital-angle', frozenAt);
        ring.style.setProperty('--orbital-angle', `${ringAngleBringingLeft(index, count)}deg`);
      }
      setPaused(true);
      latest.current.expandedId = taskId;
      setExpandedId(taskId);
    },
    [close],
  );

  return { ringRef, expandedId, toggle, close };
}
