import { parseArgs } from 'node:util';
import { streamLog } from './log.js';
import { startHttp } from './transport/http.js';
import { PathLocks } from './workspace/files.js';
import { Workspace } from './workspace/workspace.js';

declare const SKIFF_VERSION: string;

const DEFAULT_ORIGIN = 'tidewell://app';
const USAGE = `Usage: skiff-http.cjs --workspace <folder> [--http-port <port>] [--allow-origin <origin>]...
       skiff-http.cjs --workspace <folder> --stdio

  --workspace <folder>     the folder every tool is confined to (must exist)
  --http-port <port>       serve HTTP on 127.0.0.1:<port>; 0 picks a free port (default 3847)
  --allow-origin <origin>  a browser origin allowed to call Skiff (default ${DEFAULT_ORIGIN});
                           SKIFF_ALLOWED_ORIGINS may list several, separated by commas
  --stdio                  serve the tools over MCP on standard input and output instead`;

interface Options {
  workspace: string;
  port: number;
  stdio: boolean;
  allowedOrigins: string[];
}

function parseOptions(argv: string[]): Options {
  const { values } = parseArgs({
    args: argv,
    options: {
      workspace: { type: 'string' },
      'http-port': { type: 'string' },
      'allow-origin': { type: 'string', multiple: true },
      stdio: { type: 'boolean' },
      help: { type: 'boolean' },
    },
    strict: true,
  });
  if (values.help) {
    process.stdout.write(`${USAGE}\n`);
    process.exit(0);
  }
  if (values.workspace === undefined || values.workspace === '') {
    throw new Error('--workspace is required');
  }
  const portText = values['http-port'] ?? '3847';
  const port = Number(portText);
  if (!/^\d{1,5}$/.test(portText) || port > 65535) throw new Error(`Invalid port: ${portText}`);
  const fromEnv = (process.env.SKIFF_ALLOWED_ORIGINS ?? '')
    .split(',')
    .map((origin) => origin.trim())
    .filter((origin) => origin !== '');
  const origins = values['allow-origin'] ?? (fromEnv.length > 0 ? fromEnv : [DEFAULT_ORIGIN]);
  return {
    workspace: values.workspace,
    port,
    stdio: values.stdio ?? false,
    allowedOrigins: origins,
  };
}

async function main(): Promise<void> {
  let options: Options;
  try {
    options = parseOptions(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`skiff: ${(error as Error).message}\n${USAGE}\n`);
    process.exit(2);
  }
  const log = options.stdio
    ? streamLog(process.stderr, process.stderr)
    : streamLog(process.stdout, process.stderr);
  let ws: Workspace;
  try {
    // SKIFF_ANCHOR=path: open files by verified real paths instead of through /proc/self/fd.
    ws = await Workspace.open(options.workspace, process.env.SKIFF_ANCHOR === 'path');
  } catch (error) {
    log.error(`skiff: cannot use the workspace ${options.workspace}: ${(error as Error).message}`);
    process.exit(2);
  }
  const ctx = { ws, locks: new PathLocks() };

  if (options.stdio) {
    // Loaded only here: the MCP library is most of the bundle, and the shell waits for HTTP.
    const { serveStdio } = await import('./transport/stdio.js');
    await serveStdio(ctx, log, SKIFF_VERSION);
    log.info(`Skiff ${SKIFF_VERSION} serving MCP on stdio for workspace ${ws.root}`);
    return;
  }
  try {
    const { port } = await startHttp({
      port: options.port,
      allowedOrigins: options.allowedOrigins,
      ctx,
      log,
    });
    log.info(
      `Skiff ${SKIFF_VERSION} listening on http://127.0.0.1:${port} for workspace ${ws.root}`,
    );
  } catch (error) {
    log.error(`skiff: cannot listen on 127.0.0.1:${options.port}: ${(error as Error).message}`);
    process.exit(1);
  }
}

// A Skiff whose shell went away keeps serving (the next shell reuses it), so a log pipe that
// nobody reads any more must not end the process.
for (const stream of [process.stdout, process.stderr]) stream.on('error', () => undefined);

// Writes are atomic, so nothing is left half done: an interrupt can end the process at once.
for (const signal of ['SIGINT', 'SIGTERM'] as const) process.once(signal, () => process.exit(0));

void main();
