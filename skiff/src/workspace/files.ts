import { randomBytes } from 'node:crypto';
import { constants, promises as fs, type Dirent, type Stats } from 'node:fs';
import { ToolError, explainFsError } from '../errors.js';
import type { DirHandle } from './anchor.js';
import type { Target, Workspace } from './workspace.js';

const { O_RDONLY, O_NOFOLLOW, O_NONBLOCK } = constants;

export type EntryType = 'file' | 'directory' | 'symlink' | 'other';

export function entryType(entry: Dirent | Stats): EntryType {
  if (entry.isSymbolicLink()) return 'symlink';
  if (entry.isDirectory()) return 'directory';
  if (entry.isFile()) return 'file';
  return 'other';
}

function splitTarget(target: Target): { parent: readonly string[]; name: string } {
  const name = target.segments.at(-1);
  if (name === undefined) throw new ToolError('invalid', 'The workspace root is a directory');
  return { parent: target.segments.slice(0, -1), name };
}

/** Runs a file-system step and turns its errors into messages about the caller's path. */
export async function explained<T>(shown: string, step: () => Promise<T>): Promise<T> {
  try {
    return await step();
  } catch (error) {
    throw explainFsError(error, shown);
  }
}

/**
 * Reads a regular file whole, at most `limit` bytes. The file is opened without following a
 * link and without blocking (a FIFO would otherwise hang the call), then checked on the
 * descriptor, so what is read is what was checked.
 */
export async function readFileBytes(ws: Workspace, target: Target, limit: number): Promise<Buffer> {
  const { parent, name } = splitTarget(target);
  return explained(target.shown, () =>
    ws.withDir(parent, false, (dir) => readIn(dir, name, target.shown, limit)),
  );
}

/** Reads the regular file `name` of an open directory, at most `limit` bytes. */
export async function readIn(
  dir: DirHandle,
  name: string,
  shown: string,
  limit: number,
): Promise<Buffer> {
  const file = await fs.open(dir.child(name), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  try {
    await dir.verifyOpened(name, file);
    return await readBounded(file, shown, limit);
  } finally {
    await file.close();
  }
}

async function readBounded(file: fs.FileHandle, shown: string, limit: number): Promise<Buffer> {
  const stat = await file.stat();
  if (!stat.isFile()) throw new ToolError('invalid', `Not a regular file: ${shown}`);
  if (stat.size > limit) throw tooLarge(shown, stat.size, limit);
  // The file may grow while it is read: read at most one byte past the limit to notice.
  const buffer = Buffer.alloc(Math.min(stat.size, limit) + 1);
  let filled = 0;
  for (;;) {
    const { bytesRead } = await file.read(buffer, filled, buffer.length - filled, filled);
    if (bytesRead === 0) break;
    filled += bytesRead;
    if (filled === buffer.length) {
      if (filled > limit) throw tooLarge(shown, filled, limit);
      break;
    }
  }
  return buffer.subarray(0, filled);
}

export function tooLarge(shown: string, size: number, limit: number): ToolError {
  return new ToolError('too_large', `${shown} is ${size} bytes, more than the limit of ${limit}`);
}

/** Stats an entry without following a link at its place; the root is stat'ed through its handle. */
export async function statEntry(ws: Workspace, target: Target): Promise<Stats> {
  return explained(target.shown, async () => {
    if (target.segments.length === 0) return ws.withDir([], false, (dir) => dir.handle.stat());
    const { parent, name } = splitTarget(target);
    return ws.withDir(parent, false, (dir) => dir.lstatIn(name));
  });
}

export interface WalkEntry {
  /** Segments below the walk's start. */
  readonly segments: readonly string[];
  readonly dirent: Dirent;
  readonly dir: DirHandle;
}

/** What the visitor wants next: go on, skip this directory's contents, or end the walk. */
export type WalkStep = 'continue' | 'skip' | 'stop';

/**
 * Walks a directory depth-first in name order, to `maxDepth` levels below it. Links are
 * reported, never followed; each subdirectory is opened through its parent's descriptor.
 * Returns false when the visitor stopped the walk.
 */
export async function walk(
  ws: Workspace,
  start: Target,
  maxDepth: number,
  visit: (entry: WalkEntry) => Promise<WalkStep> | WalkStep,
): Promise<boolean> {
  const descend = async (dir: DirHandle, below: readonly string[]): Promise<boolean> => {
    for (const dirent of await dir.entries()) {
      const segments = [...below, dirent.name];
      const step = await visit({ segments, dirent, dir });
      if (step === 'stop') return false;
      if (step === 'skip' || !dirent.isDirectory() || segments.length >= maxDepth) continue;
      let child: DirHandle;
      try {
        child = await ws.openSubdir(dir, dirent.name);
      } catch {
        continue; // vanished, swapped for a link, or unreadable: leave it out
      }
      try {
        if (!(await descend(child, segments))) return false;
      } finally {
        await child.close();
      }
    }
    return true;
  };
  return explained(start.shown, () => ws.withDir(start.segments, false, (dir) => descend(dir, [])));
}

function temporaryNameFor(name: string): string {
  // Keep the name within the usual 255-byte limit whatever the original's length.
  const stem = Buffer.from(name)
    .subarray(0, 180)
    .toString('utf8')
    .replace(/\uFFFD+$/, '');
  return `.${stem}.${randomBytes(6).toString('hex')}.skiff-tmp`;
}

/**
 * Replaces (or creates) `name` in `dir` atomically: the data goes to a new temporary file in the
 * same directory, is flushed, and is renamed over the old entry, so readers see either the old
 * file or the whole new one, and a crash leaves at most a stray temporary file. The rename
 * replaces the directory entry, so a hard link elsewhere to the old file is never changed.
 */
export async function writeAtomic(
  dir: DirHandle,
  name: string,
  data: Uint8Array,
  shown: string,
): Promise<{ created: boolean }> {
  let mode: number | null = null;
  try {
    const existing = await dir.lstatIn(name);
    if (existing.isDirectory()) throw new ToolError('invalid', `Is a directory: ${shown}`);
    if (existing.isSymbolicLink()) {
      throw new ToolError('refused', `A symbolic link appeared at ${shown}`);
    }
    if (!existing.isFile()) throw new ToolError('invalid', `Not a regular file: ${shown}`);
    mode = existing.mode & 0o7777;
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error;
  }
  const temporaryName = temporaryNameFor(name);
  const file = await dir.createNew(temporaryName);
  try {
    try {
      await file.writeFile(data);
      if (mode !== null) await file.chmod(mode);
      await file.sync();
    } finally {
      await file.close();
    }
    await dir.renameIn(temporaryName, name);
  } catch (error) {
    await dir.unlinkIn(temporaryName).catch(() => undefined);
    throw error;
  }
  return { created: mode === null };
}

/** Serialises changes to the same paths, so read-modify-write tools never interleave. */
export class PathLocks {
  private readonly tails = new Map<string, Promise<void>>();

  async run<T>(keys: readonly string[], work: () => Promise<T>): Promise<T> {
    const unique = [...new Set(keys)].sort();
    const previous = unique.map((key) => this.tails.get(key) ?? Promise.resolve());
    let release!: () => void;
    const done = new Promise<void>((resolve) => (release = resolve));
    for (const key of unique) this.tails.set(key, done);
    await Promise.all(previous);
    try {
      return await work();
    } finally {
      release();
      for (const key of unique) if (this.tails.get(key) === done) this.tails.delete(key);
    }
  }
}
