import type { DirHandle } from '../workspace/anchor.js';
import { z } from 'zod';
import { ToolError } from '../errors.js';
import { LIMITS } from '../limits.js';
import {
  entryType,
  explained,
  readFileBytes,
  statEntry,
  walk,
  type EntryType,
} from '../workspace/files.js';
import { defineTool, pathParam } from './tool.js';

const BINARY_SNIFF_BYTES = 8000;

/** Decodes a file as UTF-8 text; a NUL byte near the start marks it as binary. */
export function decodeText(bytes: Buffer, shown: string): string {
  if (bytes.subarray(0, BINARY_SNIFF_BYTES).includes(0)) {
    throw new ToolError('invalid', `Not a text file: ${shown}`);
  }
  return bytes.toString('utf8');
}

function selectLines(
  text: string,
  head?: number,
  tail?: number,
): { content: string; cut: boolean } {
  if (head === undefined && tail === undefined) return { content: text, cut: false };
  const lines = text.split('\n');
  if (lines.at(-1) === '') lines.pop();
  const chosen = head !== undefined ? lines.slice(0, head) : lines.slice(-(tail as number));
  const content = chosen.join('\n') + (chosen.length > 0 ? '\n' : '');
  return { content, cut: chosen.length < lines.length };
}

export const readTextFile = defineTool({
  name: 'read_text_file',
  description: 'Read a UTF-8 text file; head or tail returns only the first or last N lines.',
  schema: z
    .object({
      path: pathParam,
      head: z.number().int().positive().optional(),
      tail: z.number().int().positive().optional(),
    })
    .refine((p) => p.head === undefined || p.tail === undefined, {
      message: 'head and tail cannot be used together',
    }),
  async run({ ws }, { path, head, tail }) {
    const target = await ws.resolve(path);
    const text = decodeText(await readFileBytes(ws, target, LIMITS.readBytes), target.shown);
    const { content, cut } = selectLines(text, head, tail);
    return { path: target.shown, content, truncated: cut };
  },
});

export const listDirectory = defineTool({
  name: 'list_directory',
  description: 'List the entries of a directory with their type and, for files, their size.',
  schema: z.object({ path: pathParam }),
  async run({ ws }, { path }) {
    const target = await ws.resolve(path);
    return explained(target.shown, () =>
      ws.withDir(target.segments, false, async (dir) => {
        const all = await dir.entries();
        const entries = [];
        for (const dirent of all.slice(0, LIMITS.listEntries)) {
          const type = entryType(dirent);
          const size = type === 'file' ? await sizeOf(dir, dirent.name) : undefined;
          entries.push(
            size === undefined ? { name: dirent.name, type } : { name: dirent.name, type, size },
          );
        }
        return { path: target.shown, entries, truncated: all.length > LIMITS.listEntries };
      }),
    );
  },
});

function sizeOf(dir: DirHandle, name: string): Promise<number | undefined> {
  return dir.lstatIn(name).then(
    (stat) => stat.size,
    () => undefined,
  );
}

interface TreeNode {
  name: string;
  type: EntryType;
  children?: TreeNode[];
}

export const directoryTree = defineTool({
  name: 'directory_tree',
  description:
    'A nested listing of a directory, `depth` levels deep (links are shown, not followed).',
  schema: z.object({
    path: pathParam,
    depth: z.number().int().min(1).max(LIMITS.treeDepth).optional(),
  }),
  async run({ ws }, { path, depth = LIMITS.treeDefaultDepth }) {
    const target = await ws.resolve(path);
    const tree: TreeNode[] = [];
    // levels[n] is the list that receives entries n + 1 segments below the start.
    const levels: TreeNode[][] = [tree];
    let count = 0;
    const complete = await walk(ws, target, depth, ({ segments, dirent }) => {
      if (count >= LIMITS.listEntries) return 'stop';
      count += 1;
      const node: TreeNode = { name: dirent.name, type: entryType(dirent) };
      levels[segments.length - 1]?.push(node);
      if (node.type === 'directory' && segments.length < depth) {
        node.children = [];
        levels[segments.length] = node.children;
      }
      return 'continue';
    });
    return { path: target.shown, depth, tree, truncated: !complete };
  },
});

export const getFileInfo = defineTool({
  name: 'get_file_info',
  description: 'Type, size, times and permissions of a file or directory.',
  schema: z.object({ path: pathParam }),
  async run({ ws }, { path }) {
    const target = await ws.resolve(path);
    const stat = await statEntry(ws, target);
    return {
      path: target.shown,
      type: entryType(stat),
      size: stat.size,
      modified: stat.mtime.toISOString(),
      created: stat.birthtime.toISOString(),
      accessed: stat.atime.toISOString(),
      permissions: (stat.mode & 0o777).toString(8).padStart(3, '0'),
    };
  },
});
