import { z } from 'zod';
import { ToolError } from '../errors.js';
import type { PathLocks } from '../workspace/files.js';
import type { Workspace } from '../workspace/workspace.js';

export interface ToolContext {
  readonly ws: Workspace;
  readonly locks: PathLocks;
}

/** One tool, with its parameters checked before it runs. */
export interface Tool {
  readonly name: string;
  readonly description: string;
  readonly schema: z.ZodObject;
  /** Validates `params` and runs the tool; bad params raise an 'invalid' ToolError. */
  invoke(ctx: ToolContext, params: unknown): Promise<unknown>;
}

function describeIssues(error: z.ZodError): string {
  const issues = error.issues.map((issue) => {
    const where = issue.path.length > 0 ? issue.path.join('.') : 'params';
    return `${where}: ${issue.message}`;
  });
  return `Invalid params: ${issues.join('; ')}`;
}

export function defineTool<S extends z.ZodObject>(spec: {
  name: string;
  description: string;
  schema: S;
  run: (ctx: ToolContext, params: z.infer<S>) => Promise<unknown>;
}): Tool {
  return {
    name: spec.name,
    description: spec.description,
    schema: spec.schema,
    async invoke(ctx, params) {
      const parsed = spec.schema.safeParse(params);
      if (!parsed.success) throw new ToolError('invalid', describeIssues(parsed.error));
      return spec.run(ctx, parsed.data);
    },
  };
}

/** A path argument: relative to the workspace, or absolute inside it. */
export const pathParam = z
  .string()
  .describe('Path relative to the workspace folder (an absolute path inside it also works)');
