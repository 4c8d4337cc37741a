import { ToolError } from './errors.js';
import { LIMITS } from './limits.js';
import { oneLine, type Log } from './log.js';
import { findTool } from './tools/index.js';
import type { ToolContext } from './tools/tool.js';

export type InvokeOutcome = (
  | { status: 200; body: { ok: true; result: unknown } }
  | { status: number; body: { ok: false; error: string } }
) & {
  /** The body as JSON text, serialised once (results can be megabytes). */
  json: string;
};

function failure(status: number, error: string): InvokeOutcome {
  const body = { ok: false as const, error };
  return { status, body, json: JSON.stringify(body) };
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Runs one `{tool, params}` request and logs it as one line with the tool's name, outcome and
 * duration (never arguments or contents). Shared by every transport.
 */
export async function invokeTool(
  ctx: ToolContext,
  request: unknown,
  log: Log,
): Promise<InvokeOutcome> {
  if (!isPlainObject(request)) return failure(400, 'The body must be a JSON object {tool, params}');
  const { tool: name, params = {} } = request;
  if (typeof name !== 'string' || name === '')
    return failure(400, '"tool" must be a non-empty string');
  if (!isPlainObject(params)) return failure(400, '"params" must be a JSON object');
  const tool = findTool(name);
  if (tool === undefined) return failure(404, `Unknown tool: ${oneLine(name, 100)}`);

  const started = performance.now();
  const finish = (outcome: InvokeOutcome, detail: string): InvokeOutcome => {
    const ms = (performance.now() - started).toFixed(1);
    log.info(`[invoke] ${tool.name} ${detail} ${ms}ms`);
    return outcome;
  };
  try {
    const result = await tool.invoke(ctx, params);
    const resultJson = JSON.stringify(result ?? null);
    const size = Buffer.byteLength(resultJson);
    if (size > LIMITS.resultBytes) {
      return finish(
        failure(413, `The result is ${size} bytes, more than the limit of ${LIMITS.resultBytes}`),
        'failed 413',
      );
    }
    const json = `{"ok":true,"result":${resultJson}}`;
    return finish({ status: 200, body: { ok: true, result }, json }, 'ok');
  } catch (error) {
    if (error instanceof ToolError) {
      return finish(failure(error.status, error.message), `failed ${error.status}`);
    }
    log.error(
      `[invoke] ${tool.name} crashed: ${oneLine(String((error as Error).stack ?? error), 2000)}`,
    );
    const code = (error as NodeJS.ErrnoException).code;
    const text = `Unexpected error while running the tool${code ? ` (${code})` : ''}`;
    return finish(failure(500, text), 'failed 500');
  }
}
