import {
  BOOT_ERROR_LIMIT,
  errorEventMessage,
  installBootErrorHandlers,
  rejectionMessage,
  type BootErrorEntry,
} from './bootErrors';

type BootWindow = Window & { __TW_BOOT_ERRORS__?: BootErrorEntry[] };

describe('boot error messages', () => {
  const withStack = Object.assign(new Error('boom'), { stack: 'Error: boom\n  at x' });
  it.each([
    ['an error with a stack', { error: withStack, message: 'ignored' }, 'Error: boom\n  at x'],
    ['an error with only a message', { error: { message: 'bad' }, message: '' }, 'bad'],
    ['no error object', { error: null, message: 'Script error.' }, 'Script error.'],
    ['nothing at all', { error: undefined, message: '' }, 'Unknown script error'],
  ])('error event with %s', (_name, event, message) => {
    expect(errorEventMessage(event)).toBe(message);
  });

  it.each([
    ['an error', withStack, 'Error: boom\n  at x'],
    ['a text reason', 'plain text', 'plain text'],
    ['a number', 42, 'Unhandled promise rejection'],
    ['nothing', undefined, 'Unhandled promise rejection'],
  ])('rejection with %s', (_name, reason, message) => {
    expect(rejectionMessage(reason)).toBe(message);
  });
});

describe('boot error handlers', () => {
  let uninstall: () => void = () => undefined;
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    delete (window as BootWindow).__TW_BOOT_ERRORS__;
    uninstall = installBootErrorHandlers(window);
  });
  afterEach(() => {
    uninstall();
    document.getElementById('tw-boot-error')?.remove();
    vi.restoreAllMocks();
  });

  function fireError(message: string) {
    window.dispatchEvent(new ErrorEvent('error', { message, error: new Error(message) }));
  }

  it('shows one overlay for the first error and records every error', () => {
    fireError('first');
    const rejection = new Event('unhandledrejection') as Event & { reason?: unknown };
    rejection.reason = 'second';
    window.dispatchEvent(rejection);

    const overlays = document.querySelectorAll('#tw-boot-error');
    expect(overlays).toHaveLength(1);
    expect(overlays[0]).toHaveTextContent('Tidewell desktop');
    expect(overlays[0]).toHaveTextContent('Startup error');
    expect(overlays[0]?.querySelector('pre')?.textContent).toContain('first');
    expect(overlays[0]?.querySelector('button')).toHaveTextContent('Reload');

    const entries = (window as BootWindow).__TW_BOOT_ERRORS__ ?? [];
    expect(entries.map((entry) => [entry.kind, entry.message.split('\n')[0]])).toEqual([
      ['error', 'Error: first'],
      ['rejection', 'second'],
    ]);
    expect(console.error).toHaveBeenCalledWith('[Tidewell] window.error', expect.any(String));
    expect(console.error).toHaveBeenCalledWith('[Tidewell] unhandledrejection', 'second');
  });

  it('keeps only the newest entries', () => {
    for (let n = 1; n <= BOOT_ERROR_LIMIT + 3; n += 1) fireError(`error ${n}`);
    const entries = (window as BootWindow).__TW_BOOT_ERRORS__ ?? [];
    expect(entries).toHaveLength(BOOT_ERROR_LIMIT);
    expect(entries[0]?.message).toContain('error 4');
  });
});
