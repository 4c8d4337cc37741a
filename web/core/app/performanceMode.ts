/** Costly visual effects are switched off on weak or constrained devices. */
export type PerformanceMode = 'low' | 'high';

export interface DeviceHints {
  prefersReducedMotion: boolean;
  saveData: boolean;
  /** Processor cores, when the device reports them. */
  cores?: number;
  /** Memory in GB, when the device reports it. */
  memoryGb?: number;
  battery?: { level: number; charging: boolean };
}

export function performanceModeFor(hints: DeviceHints): PerformanceMode {
  const weak =
    hints.prefersReducedMotion ||
    hints.saveData ||
    (hints.cores !== undefined && hints.cores <= 2) ||
    (hints.memoryGb !== undefined && hints.memoryGb <= 2) ||
    (hints.battery !== undefined && hints.battery.level < 0.1 && !hints.battery.charging);
  return weak ? 'low' : 'high';
}

/** Mirrors the mode on the root element for the stylesheet. */
export function applyPerformanceMode(mode: PerformanceMode, root: HTMLElement): void {
  if (mode === 'low') root.setAttribute('data-perf', 'low');
  else root.removeAttribute('data-perf');
}

interface BatteryLike extends EventTarget {
  level: number;
  charging: boolean;
}

type DeviceNavigator = Navigator & {
  connection?: { saveData?: boolean };
  deviceMemory?: number;
  getBattery?: () => Promise<BatteryLike>;
};

const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

function reducedMotionQuery(win: Window): MediaQueryList | null {
  try {
    return typeof win.matchMedia === 'function' ? win.matchMedia(REDUCED_MOTION_QUERY) : null;
  } catch {
    return null;
  }
}

/**
 * Evaluates the mode now and again whenever the battery or the reduced-motion
 * preference changes, calling `onMode` each time. Returns the unsubscribe.
 */
export function watchPerformanceMode(
  onMode: (mode: PerformanceMode) => void,
  win: Window = window,
): () => void {
  const nav = win.navigator as DeviceNavigator;
  const motion = reducedMotionQuery(win);
  let battery: BatteryLike | null = null;
  let stopped = false;

  const evaluate = () => {
    if (stopped) return;
    const hints: DeviceHints = {
      prefersReducedMotion: motion?.matches ?? false,
      saveData: nav.connection?.saveData === true,
    };
    if (typeof nav.hardwareConcurrency === 'number' && nav.hardwareConcurrency > 0) {
      hints.cores = nav.hardwareConcurrency;
    }
    if (typeof nav.deviceMemory === 'number') hints.memoryGb = nav.deviceMemory;
    if (battery) hints.battery = { level: battery.level, charging: battery.charging };
    onMode(performanceModeFor(hints));
  };

  evaluate();
  motion?.addEventListener?.('change', evaluate);
  if (typeof nav.getBattery === 'function') {
    nav
      .getBattery()
      .then((found) => {
        if (stopped) return;
        battery = found;
        found.addEventListener('levelchange', evaluate);
        found.addEventListener('chargingchange', evaluate);
        evaluate();
      })
      .catch(() => undefined);
  }

  return () => {
    stopped = true;
    motion?.removeEventListener?.('change', evaluate);
    battery?.removeEventListener('levelchange', evaluate);
    battery?.removeEventListener('chargingchange', evaluate);
  };
}
