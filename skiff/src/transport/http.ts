import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { LIMITS } from '../limits.js';
import { invokeTool } from '../invoke.js';
import { oneLine, type Log } from '../log.js';
import type { ToolContext } from '../tools/tool.js';

export interface HttpOptions {
  port: number;
  /** Browser origins allowed to call Skiff (the shell's page); everything else is refused. */
  allowedOrigins: readonly string[];
  ctx: ToolContext;
  log: Log;
}

const LISTEN_HOST = '127.0.0.1';
/** A body past the limit is still read (and dropped) up to here, so the client sees the 413. */
const DRAIN_BYTES = LIMITS.bodyBytes * 2;

type Json = Record<string, unknown>;

function send(res: http.ServerResponse, status: number, body: Json | string): void {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
    'X-Content-Type-Options': 'nosniff',
  });
  res.end(text);
}

/**
 * Only loopback names are accepted as Host, with this server's port or, as the shell's raw
 * health probe sends it, without one. Any other name means the request came through a DNS
 * name that was rebound to 127.0.0.1 by a web page.
 */
export function hostAllowed(host: string | undefined, port: number): boolean {
  if (host === undefined) return false;
  const match = /^(127\.0\.0\.1|localhost)(?::(\d{1,5}))?$/i.exec(host);
  return match !== null && (match[2] === undefined || Number(match[2]) === port);
}

function isJsonContentType(value: string | undefined): boolean {
  if (value === undefined) return false;
  const [type, ...parameters] = value.split(';').map((part) => part.trim().toLowerCase());
  if (type !== 'application/json') return false;
  return parameters.every((p) => !p.startsWith('charset=') || /^charset="?utf-8"?$/.test(p));
}

/** Reads the body up to the limit; null means it was too large (the rest was drained). */
function readBody(req: http.IncomingMessage): Promise<Buffer | null> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size <= LIMITS.bodyBytes) chunks.push(chunk);
      else if (size > DRAIN_BYTES) req.destroy();
    });
    req.on('end', () => resolve(size > LIMITS.bodyBytes ? null : Buffer.concat(chunks)));
    req.on('error', reject);
    req.on('close', () => {
      if (!req.complete) resolve(null);
    });
  });
}

function setCors(res: http.ServerResponse, origin: string | undefined): void {
  res.setHeader('Vary', 'Origin');
  if (origin !== undefined) res.setHeader('Access-Control-Allow-Origin', origin);
}

function answerPreflight(req: http.IncomingMessage, res: http.ServerResponse): void {
  const method = req.headers['access-control-request-method'];
  if (req.headers.origin === undefined || (method !== 'GET' && method !== 'POST')) {
    send(res, 400, { ok: false, error: 'Not a valid preflight request' });
    return;
  }
  res.setHeader('Access-Control-Allow-Methods', 'GET, POST');
  res.setHeader('Access-Control-Allow-Headers', 'Content-Type');
  res.setHeader('Access-Control-Max-Age', '600');
  // Browsers that guard private-network access ask before a page reaches loopback.
  if (req.headers['access-control-request-private-network'] === 'true') {
    res.setHeader('Access-Control-Allow-Private-Network', 'true');
  }
  res.writeHead(204);
  res.end();
}

async function handleInvoke(
  req: http.IncomingMessage,
  res: http.ServerResponse,
  options: HttpOptions,
): Promise<void> {
  if (!isJsonContentType(req.headers['content-type'])) {
    send(res, 415, { ok: false, error: 'Content-Type must be application/json' });
    return;
  }
  const declared = Number(req.headers['content-length'] ?? 0);
  if (declared > DRAIN_BYTES) {
    res.setHeader('Connection', 'close');
    send(res, 413, { ok: false, error: `The body is larger than ${LIMITS.bodyBytes} bytes` });
    req.destroy();
    return;
  }
  const body = await readBody(req);
  if (body === null) {
    send(res, 413, { ok: false, error: `The body is larger than ${LIMITS.bodyBytes} bytes` });
    return;
  }
  let request: unknown;
  try {
    request = JSON.parse(body.toString('utf8'));
  } catch {
    send(res, 400, { ok: false, error: 'The body is not valid JSON' });
    return;
  }
  const outcome = await invokeTool(options.ctx, request, options.log);
  send(res, outcome.status, outcome.json);
}

function route(
  req: http.IncomingMessage,
  res: http.ServerResponse,
  options: HttpOptions,
  port: number,
): Promise<void> | void {
  const { log } = options;
  // Both checks come before anything else, the preflight and the health answer included.
  if (!hostAllowed(req.headers.host, port)) {
    log.error(`[http] refused Host ${oneLine(String(req.headers.host), 100)}`);
    send(res, 403, { ok: false, error: 'Host not allowed' });
    return;
  }
  const origin = req.headers.origin;
  if (origin !== undefined && !options.allowedOrigins.includes(origin)) {
    log.error(`[http] refused Origin ${oneLine(origin, 100)}`);
    send(res, 403, { ok: false, error: 'Origin not allowed' });
    return;
  }
  setCors(res, origin);

  const pathname = (req.url ?? '/').split('?')[0];
  if (req.method === 'OPTIONS') return answerPreflight(req, res);
  if (pathname === '/health') {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      return send(res, 405, { ok: false, error: 'Method not allowed' });
    }
    return send(res, 200, { ok: true, workspaceRoot: options.ctx.ws.root });
  }
  if (pathname === '/invoke') {
    if (req.method !== 'POST') {
      res.setHeader('Allow', 'POST');
      return send(res, 405, { ok: false, error: 'Method not allowed' });
    }
    return handleInvoke(req, res, options);
  }
  send(res, 404, { ok: false, error: 'Not found' });
}

/** Starts the HTTP server on 127.0.0.1 and resolves with the port it listens on. */
export function startHttp(options: HttpOptions): Promise<{ server: http.Server; port: number }> {
  let port = options.port;
  const server = http.createServer((req, res) => {
    Promise.resolve(route(req, res, options, port)).catch((error: unknown) => {
      options.log.error(`[http] ${oneLine(String((error as Error).stack ?? error), 2000)}`);
      if (!res.headersSent) send(res, 500, { ok: false, error: 'Unexpected error' });
      else res.destroy();
    });
  });
  server.headersTimeout = 10_000;
  server.requestTimeout = 120_000;
  server.keepAliveTimeout = 5_000;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port, LISTEN_HOST, () => {
      server.off('error', reject);
      port = (server.address() as AddressInfo).port;
      resolve({ server, port });
    });
  });
}
