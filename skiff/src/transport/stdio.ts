import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import { invokeTool } from '../invoke.js';
import type { Log } from '../log.js';
import { TOOLS } from '../tools/index.js';
import type { ToolContext } from '../tools/tool.js';

/**
 * Serves the same tools over MCP's stdio transport. Standard output carries the protocol, so
 * the log must go to standard error here. Parameters are checked by each tool itself, exactly
 * as over HTTP, so both transports accept and refuse the same calls.
 */
export async function serveStdio(ctx: ToolContext, log: Log, version: string): Promise<void> {
  const server = new McpServer({ name: 'skiff', version });
  for (const tool of TOOLS) {
    server.registerTool(
      tool.name,
      { description: tool.description, inputSchema: tool.schema.shape },
      async (params: unknown) => {
        const outcome = await invokeTool(ctx, { tool: tool.name, params }, log);
        if (!outcome.body.ok) {
          return { isError: true, content: [{ type: 'text' as const, text: outcome.body.error }] };
        }
        const { result } = outcome.body;
        const text = typeof result === 'string' ? result : JSON.stringify(result, null, 2);
        return { content: [{ type: 'text' as const, text }] };
      },
    );
  }
  await server.connect(new StdioServerTransport());
}
