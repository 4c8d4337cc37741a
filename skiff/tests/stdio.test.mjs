import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { BUILT, makeSandbox, snapshot } from './harness.mjs';

describe('the MCP stdio transport', () => {
  let sandbox;
  let client;
  before(async () => {
    sandbox = makeSandbox();
    client = new Client({ name: 'skiff-test', version: '1.0.0' });
    await client.connect(
      new StdioClientTransport({
        command: process.execPath,
        args: [BUILT, '--workspace', sandbox.root, '--stdio'],
        stderr: 'pipe',
      }),
    );
  });
  after(async () => {
    await client.close();
    sandbox.remove();
  });

  const text = (result) => result.content.map((part) => part.text).join('');

  it('lists the same tools, with their parameters', async () => {
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name).sort(), [
      'append_file',
      'create_directory',
      'directory_tree',
      'edit_file',
      'get_file_info',
      'grep_files',
      'list_directory',
      'move_file',
      'read_text_file',
      'search_files',
      'write_file',
    ]);
    const edit = tools.find((tool) => tool.name === 'edit_file');
    assert.deepEqual(Object.keys(edit.inputSchema.properties).sort(), ['dryRun', 'edits', 'path']);
  });

  it('runs tools in the workspace', async () => {
    const written = await client.callTool({
      name: 'write_file',
      arguments: { path: 'mcp/a.txt', content: 'via mcp\n' },
    });
    assert.equal(written.isError, undefined);
    assert.equal(fs.readFileSync(path.join(sandbox.root, 'mcp', 'a.txt'), 'utf8'), 'via mcp\n');
    const read = await client.callTool({
      name: 'read_text_file',
      arguments: { path: 'mcp/a.txt' },
    });
    assert.equal(JSON.parse(text(read)).content, 'via mcp\n');
  });

  it('refuses escapes and bad params as tool errors', async () => {
    const before = snapshot(sandbox.outside);
    const escape = await client.callTool({
      name: 'write_file',
      arguments: { path: '../outside/secret.txt', content: 'x' },
    });
    assert.equal(escape.isError, true);
    assert.match(text(escape), /may not contain/);
    const bad = await client.callTool({ name: 'read_text_file', arguments: { path: 7 } });
    assert.equal(bad.isError, true);
    assert.deepEqual(snapshot(sandbox.outside), before);
  });
});
