import { createServer } from 'node:net';
import {
  SKIFF_DEFAULT_PORT,
  findWorkspaceRoot,
  getSkiffStatus,
  openExternal,
  probeSkiffHealth,
  restartSkiff,
} from './desktopHelpers';
import { isDesktopShell, readServiceBaseUrl, resetShellBridgeForTests } from './shellBridge';

type ShellWindow = Window & { __TIDEWELL_SHELL__?: unknown; __TIDEWELL_DESKTOP__?: unknown };
const shellWindow = window as ShellWindow;

function installShell(invoke: (command: string, args?: object) => Promise<unknown>, alias = false) {
  const shell = {
    version: '0.1.7',
    serviceBaseUrl: 'https://svc.example/',
    invoke,
    listen: () => () => undefined,
  };
  if (alias) shellWindow.__TIDEWELL_DESKTOP__ = shell;
  else shellWindow.__TIDEWELL_SHELL__ = shell;
}

function stubFetch(respond: (url: string) => Promise<Response>) {
  const fetch = vi.fn((url: RequestInfo | URL) => respond(String(url)));
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

afterEach(() => {
  delete shellWindow.__TIDEWELL_SHELL__;
  delete shellWindow.__TIDEWELL_DESKTOP__;
  resetShellBridgeForTests();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const status = {
  workspace_root: '/home/u/Tidewell-Workspace',
  http_port: 3847,
  running: true,
  last_error: null,
};

describe('in a browser', () => {
  it('is not the shell, and status, restart and workspace lookup answer null without a request', async () => {
    const fetch = stubFetch(() => Promise.reject(new Error('no request expected')));
    expect(isDesktopShell()).toBe(false);
    expect(readServiceBaseUrl()).toBe('');
    await expect(getSkiffStatus()).resolves.toBeNull();
    await expect(restartSkiff()).resolves.toBeNull();
    await expect(findWorkspaceRoot()).resolves.toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });

  it('opens external links in a new context without navigating the page', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const before = window.location.href;
    await openExternal('https://example.org/help');
    expect(open).toHaveBeenCalledWith('https://example.org/help', '_blank', 'noopener,noreferrer');
    expect(window.location.href).toBe(before);
  });
});

describe('probeSkiffHealth', () => {
  it.each([
    [
      '200 ok with a root',
      200,
      '{"ok":true,"workspaceRoot":"/w"}',
      { ok: true, workspaceRoot: '/w' },
    ],
    ['200 ok without a root', 200, '{"ok":true}', { ok: true }],
    ['200 not ok', 200, '{"ok":false}', { ok: false }],
    ['503 even when the body says ok', 503, '{"ok":true}', { ok: false }],
    ['a body that is not JSON', 200, 'up', { ok: false }],
  ])('%s', async (_name, statusCode, body, health) => {
    const fetch = stubFetch(() => Promise.resolve(new Response(body, { status: statusCode })));
    await expect(probeSkiffHealth(4000)).resolves.toEqual(health);
    expect(fetch).toHaveBeenCalledWith('http://127.0.0.1:4000/health');
  });

  it('answers ok false when nothing listens on the port', async () => {
    const port = await new Promise<number>((found) => {
      const server = createServer().listen(0, '127.0.0.1', () => {
        const address = server.address();
        server.close(() => found(typeof address === 'object' && address ? address.port : 1));
      });
    });
    await expect(probeSkiffHealth(port)).resolves.toEqual({ ok: false });
  });
});

describe('inside the shell', () => {
  it('recognises either global name and reads the Service base URL without a trailing slash', () => {
    installShell(() => Promise.resolve(null), true);
    expect(isDesktopShell()).toBe(true);
    expect(readServiceBaseUrl()).toBe('https://svc.example');
  });

  it('calls the two Skiff commands without arguments', async () => {
    const invoke = vi.fn(() => Promise.resolve(status));
    installShell(invoke);
    await expect(getSkiffStatus()).resolves.toEqual(status);
    await expect(restartSkiff()).resolves.toEqual(status);
    expect(invoke.mock.calls).toEqual([
      ['get_skiff_status', {}],
      ['restart_skiff', {}],
    ]);
  });

  it('answers null when a command fails', async () => {
    installShell(() => Promise.reject(new Error('bridge gone')));
    await expect(getSkiffStatus()).resolves.toBeNull();
    await expect(restartSkiff()).resolves.toBeNull();
  });

  it.each([
    ['the status root', status, '{"ok":true,"workspaceRoot":"/other"}', status.workspace_root],
    [
      'the health probe for an empty status root',
      { ...status, workspace_root: '' },
      '{"ok":true,"workspaceRoot":"/probe"}',
      '/probe',
    ],
    [
      'the health probe when the status fails',
      null,
      '{"ok":true,"workspaceRoot":"/probe"}',
      '/probe',
    ],
    ['null when the probe has no root', { ...status, workspace_root: '' }, '{"ok":true}', null],
  ])('finds the workspace from %s', async (_name, answer, healthBody, root) => {
    installShell(() => (answer ? Promise.resolve(answer) : Promise.reject(new Error('x'))));
    const fetch = stubFetch(() => Promise.resolve(new Response(healthBody, { status: 200 })));
    await expect(findWorkspaceRoot()).resolves.toBe(root);
    if (root !== status.workspace_root) {
      expect(fetch).toHaveBeenCalledWith(`http://127.0.0.1:${SKIFF_DEFAULT_PORT}/health`);
    }
  });

  it("hands external links to the shell's opener and passes its refusal on", async () => {
    const invoke = vi.fn((command: string) =>
      command === 'open_url' ? Promise.reject(new Error('URL not allowed')) : Promise.resolve(null),
    );
    installShell(invoke);
    const open = vi.spyOn(window, 'open');
    await expect(openExternal('file:///etc/passwd')).rejects.toThrow('URL not allowed');
    expect(invoke).toHaveBeenCalledWith('open_url', { url: 'file:///etc/passwd' });
    expect(open).not.toHaveBeenCalled();
  });
});
