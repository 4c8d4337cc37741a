import { createTwoFilesPatch } from 'diff';
import { z } from 'zod';
import { ToolError } from '../errors.js';
import { LIMITS } from '../limits.js';
import { explained, readIn, statEntry, tooLarge, writeAtomic } from '../workspace/files.js';
import type { Target } from '../workspace/workspace.js';
import { decodeText } from './read.js';
import { defineTool, pathParam, type ToolContext } from './tool.js';

function encodeForWrite(content: string, shown: string): Buffer {
  const bytes = Buffer.from(content, 'utf8');
  if (bytes.length > LIMITS.writeBytes) throw tooLarge(shown, bytes.length, LIMITS.writeBytes);
  return bytes;
}

function fileTarget(target: Target): { parent: readonly string[]; name: string } {
  const name = target.segments.at(-1);
  if (name === undefined) throw new ToolError('invalid', 'The workspace root is a directory');
  return { parent: target.segments.slice(0, -1), name };
}

/**
 * Reads, transforms and atomically rewrites one file while holding its lock. `change` gets the
 * current bytes (null when the file does not exist) and returns the new bytes, or null to
 * leave the file as it is. Missing parent directories are created.
 */
async function rewrite<T>(
  { ws, locks }: ToolContext,
  target: Target,
  change: (current: Buffer | null) => { bytes: Buffer | null; result: T },
): Promise<T> {
  const { parent, name } = fileTarget(target);
  return locks.run([target.shown], () =>
    explained(target.shown, () =>
      ws.withDir(parent, true, async (dir) => {
        let current: Buffer | null = null;
        try {
          current = await readIn(dir, name, target.shown, LIMITS.readBytes);
        } catch (error) {
          if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error;
        }
        const { bytes, result } = change(current);
        if (bytes !== null) await writeAtomic(dir, name, bytes, target.shown);
        return result;
      }),
    ),
  );
}

export const writeFile = defineTool({
  name: 'write_file',
  description:
    'Create a file or replace its whole content, atomically. Missing parent directories are created.',
  schema: z.object({ path: pathParam, content: z.string() }),
  async run(ctx, { path, content }) {
    const target = await ctx.ws.resolve(path);
    const bytes = encodeForWrite(content, target.shown);
    const { parent, name } = fileTarget(target);
    const { created } = await ctx.locks.run([target.shown], () =>
      explained(target.shown, () =>
        ctx.ws.withDir(parent, true, (dir) => writeAtomic(dir, name, bytes, target.shown)),
      ),
    );
    return { path: target.shown, bytes: bytes.length, created };
  },
});

export const appendFile = defineTool({
  name: 'append_file',
  description: 'Add text to the end of a file (creating it if needed), atomically.',
  schema: z.object({ path: pathParam, content: z.string() }),
  async run(ctx, { path, content }) {
    const target = await ctx.ws.resolve(path);
    const addition = encodeForWrite(content, target.shown);
    return rewrite(ctx, target, (current) => {
      const bytes = Buffer.concat([current ?? Buffer.alloc(0), addition]);
      if (bytes.length > LIMITS.writeBytes) {
        throw tooLarge(target.shown, bytes.length, LIMITS.writeBytes);
      }
      return {
        bytes,
        result: { path: target.shown, bytesAppended: addition.length, size: bytes.length },
      };
    });
  },
});

const editParam = z.object({ oldText: z.string().min(1), newText: z.string() });

function countOccurrences(text: string, part: string): number {
  let count = 0;
  for (let at = text.indexOf(part); at !== -1; at = text.indexOf(part, at + part.length)) {
    count += 1;
  }
  return count;
}

/** Applies each edit in order; each `oldText` must occur exactly once in the text at that point. */
export function applyEdits(
  text: string,
  edits: readonly { oldText: string; newText: string }[],
  shown: string,
): string {
  return edits.reduce((current, { oldText, newText }, index) => {
    const count = countOccurrences(current, oldText);
    if (count === 0) {
      throw new ToolError('invalid', `Edit ${index + 1}: oldText was not found in ${shown}`);
    }
    if (count > 1) {
      throw new ToolError(
        'invalid',
        `Edit ${index + 1}: oldText occurs ${count} times in ${shown}; include more context`,
      );
    }
    // Spliced by position: String.replace would read "$&" and friends in newText as patterns.
    const at = current.indexOf(oldText);
    return current.slice(0, at) + newText + current.slice(at + oldText.length);
  }, text);
}

export const editFile = defineTool({
  name: 'edit_file',
  description:
    'Replace exact pieces of text in a file and return a unified diff. Each oldText must occur ' +
    'exactly once; with dryRun the diff is returned and the file is left unchanged.',
  schema: z.object({
    path: pathParam,
    edits: z.array(editParam).min(1).max(LIMITS.edits),
    dryRun: z.boolean().optional(),
  }),
  async run(ctx, { path, edits, dryRun = false }) {
    const target = await ctx.ws.resolve(path);
    if (!target.exists)
      throw new ToolError('not_found', `No such file or directory: ${target.shown}`);
    return rewrite(ctx, target, (current) => {
      if (current === null) {
        throw new ToolError('not_found', `No such file or directory: ${target.shown}`);
      }
      const original = decodeText(current, target.shown);
      // Edits are written with "\n"; a file with "\r\n" line ends keeps them.
      const crlf = original.includes('\r\n');
      const before = crlf ? original.replace(/\r\n/g, '\n') : original;
      const normalise = (text: string): string => (crlf ? text.replace(/\r\n/g, '\n') : text);
      const after = applyEdits(
        before,
        edits.map((e) => ({ oldText: normalise(e.oldText), newText: normalise(e.newText) })),
        target.shown,
      );
      const diff = createTwoFilesPatch(target.shown, target.shown, before, after, '', '');
      const changed = after !== before;
      const bytes =
        dryRun || !changed
          ? null
          : encodeForWrite(crlf ? after.replace(/\n/g, '\r\n') : after, target.shown);
      return { bytes, result: { path: target.shown, diff, changed, applied: bytes !== null } };
    });
  },
});

export const createDirectory = defineTool({
  name: 'create_directory',
  description: 'Create a directory and any missing parents; an existing directory is fine.',
  schema: z.object({ path: pathParam }),
  async run({ ws }, { path }) {
    const target = await ws.resolve(path);
    if (target.exists) {
      if (!(await statEntry(ws, target)).isDirectory()) {
        throw new ToolError('exists', `Already exists and is not a directory: ${target.shown}`);
      }
      return { path: target.shown, created: false };
    }
    await explained(target.shown, () => ws.withDir(target.segments, true, async () => undefined));
    return { path: target.shown, created: true };
  },
});

function isErrno(error: unknown, ...codes: string[]): boolean {
  return codes.includes((error as NodeJS.ErrnoException).code ?? '');
}

export const moveFile = defineTool({
  name: 'move_file',
  description:
    'Move or rename a file or directory. The destination must not exist; missing parent ' +
    'directories of the destination are created. A link is moved as a link.',
  schema: z.object({ source: pathParam, destination: pathParam }),
  async run({ ws, locks }, { source, destination }) {
    const from = await ws.resolveEntry(source);
    const to = await ws.resolveEntry(destination);
    if (!from.parent.exists)
      throw new ToolError('not_found', `No such file or directory: ${from.shown}`);
    if (to.shown === from.shown || to.shown.startsWith(`${from.shown}/`)) {
      throw new ToolError('invalid', `Cannot move ${from.shown} into itself`);
    }
    await locks.run([from.shown, to.shown], () =>
      explained(from.shown, () =>
        ws.withDir(from.parent.segments, false, (fromDir) =>
          ws.withDir(to.parent.segments, true, async (toDir) => {
            const kind = await fromDir.lstatIn(from.name);
            await toDir.lstatIn(to.name).then(
              () => {
                throw new ToolError('exists', `Destination already exists: ${to.shown}`);
              },
              (error: unknown) => {
                if (!isErrno(error, 'ENOENT')) throw error;
              },
            );
            if (kind.isDirectory() || kind.isSymbolicLink()) {
              await fromDir.transfer('rename', from.name, toDir, to.name);
              return;
            }
            // link() fails when the destination exists, so a file created there meanwhile is
            // never overwritten; only file systems without hard links fall back to rename.
            try {
              await fromDir.transfer('link', from.name, toDir, to.name);
            } catch (error) {
              if (!isErrno(error, 'EPERM', 'ENOTSUP', 'EOPNOTSUPP', 'EMLINK')) throw error;
              await fromDir.transfer('rename', from.name, toDir, to.name);
              return;
            }
            await fromDir.unlinkIn(from.name);
          }),
        ),
      ),
    );
    return { source: from.shown, destination: to.shown };
  },
});
