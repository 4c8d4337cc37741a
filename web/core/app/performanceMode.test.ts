import { applyPerformanceMode, performanceModeFor, type DeviceHints } from './performanceMode';

describe('performance mode', () => {
  const strong: DeviceHints = {
    prefersReducedMotion: false,
    saveData: false,
    cores: 8,
    memoryGb: 8,
  };

  it.each<[string, Partial<DeviceHints>, 'low' | 'high']>([
    ['a capable device', {}, 'high'],
    ['no device hints at all', { cores: undefined, memoryGb: undefined }, 'high'],
    ['reduced motion', { prefersReducedMotion: true }, 'low'],
    ['save-data', { saveData: true }, 'low'],
    ['2 cores', { cores: 2 }, 'low'],
    ['4 cores', { cores: 4 }, 'high'],
    ['2 GB of memory', { memoryGb: 2 }, 'low'],
    ['4 GB of memory', { memoryGb: 4 }, 'high'],
    ['battery at 5% discharging', { battery: { level: 0.05, charging: false } }, 'low'],
    ['battery at 5% charging', { battery: { level: 0.05, charging: true } }, 'high'],
    ['battery at 10% discharging', { battery: { level: 0.1, charging: false } }, 'high'],
  ])('%s', (_name, change, mode) => {
    expect(performanceModeFor({ ...strong, ...change })).toBe(mode);
  });

  it('mirrors the mode on the root element', () => {
    const root = document.createElement('html');
    applyPerformanceMode('low', root);
    expect(root.getAttribute('data-perf')).toBe('low');
    applyPerformanceMode('high', root);
    expect(root.hasAttribute('data-perf')).toBe(false);
  });
});
