import { constants, promises as fs } from 'node:fs';
import path from 'node:path';
import { ToolError } from '../errors.js';

const { O_RDONLY, O_DIRECTORY, O_NOFOLLOW } = constants;
const OPEN_DIR = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

/**
 * An open directory inside the workspace, and the path through which its children are reached.
 *
 * On Linux that path is `/proc/self/fd/<fd>`: the kernel resolves it to the very directory the
 * descriptor holds, so `child(name)` behaves like the *at() family of calls and no rename or
 * link swapped in above the directory afterwards can redirect it. Elsewhere the path is the
 * directory's real path, verified against the descriptor after every open.
 */
export class DirHandle {
  constructor(
    readonly handle: fs.FileHandle,
    /** The real path this directory had when it was checked; for messages and the fallback. */
    readonly real: string,
    private readonly via: string,
  ) {}

  /** The path of the directory itself, for readdir and stat. */
  get self(): string {
    return this.via;
  }

  child(name: string): string {
    return `${this.via}/${name}`;
  }

  /**
   * Proves that `file`, just opened as `child(name)`, is that entry of this directory. Through
   * /proc that holds by construction; by path, a link swapped in above the directory between
   * its check and the open would have redirected the open, so both are checked again.
   */
  async verifyOpened(name: string, file: fs.FileHandle): Promise<void> {
    if (this.via !== this.real) return;
    await this.verifyStill();
    const [opened, named] = await Promise.all([file.stat(), fs.lstat(this.child(name))]);
    if (opened.dev !== named.dev || opened.ino !== named.ino) throw mismatch();
  }

  /** By path: the directory's real path must still name the directory that is open. */
  async verifyStill(): Promise<void> {
    if (this.via === this.real) await verifyByPath(this.handle, this.real);
  }

  async close(): Promise<void> {
    await this.handle.close().catch(() => undefined);
  }
}

function isErrno(error: unknown, code: string): boolean {
  return error instanceof Error && (error as NodeJS.ErrnoException).code === code;
}

async function isLink(candidate: string): Promise<boolean> {
  try {
    return (await fs.lstat(candidate)).isSymbolicLink();
  } catch {
    return false;
  }
}

/** The directory the kernel opened is not the one that was checked: something was swapped. */
function mismatch(): ToolError {
  return new ToolError('refused', 'The workspace changed while a path in it was being opened');
}

/** Opens directories of one workspace by walking real path segments down from its root. */
export class Anchors {
  private constructor(
    private readonly root: string,
    private readonly procFd: boolean,
  ) {}

  /**
   * `byPath` forces the path-based way even where /proc is available, so that the way other
   * systems take can be exercised here too.
   */
  static async forRoot(root: string, byPath = false): Promise<Anchors> {
    if (byPath) return new Anchors(root, false);
    const probe = await fs.open(root, O_RDONLY | O_DIRECTORY);
    try {
      const seen = await fs.readlink(`/proc/self/fd/${probe.fd}`).catch(() => null);
      return new Anchors(root, seen === root);
    } finally {
      await probe.close();
    }
  }

  /**
   * Opens the directory `segments` below the root, never following a symbolic link on the way.
   * With `create`, missing directories are made (mode 0777, so the user's umask decides).
   */
  async openDir(segments: readonly string[], create = false): Promise<DirHandle> {
    let dir = await this.openRoot();
    try {
      for (const segment of segments) {
        const next = await this.openSubdir(dir, segment, create);
        await dir.close();
        dir = next;
      }
      return dir;
    } catch (error) {
      await dir.close();
      throw error;
    }
  }

  /** Runs `use` with the directory open, and closes it afterwards. */
  async withDir<T>(
    segments: readonly string[],
    create: boolean,
    use: (dir: DirHandle) => Promise<T>,
  ): Promise<T> {
    const dir = await this.openDir(segments, create);
    try {
      return await use(dir);
    } finally {
      await dir.close();
    }
  }

  /** Opens the subdirectory `name` of an open directory; a link there is refused, not followed. */
  async openSubdir(parent: DirHandle, name: string, create = false): Promise<DirHandle> {
    const target = parent.child(name);
    const real = path.join(parent.real, name);
    let handle: fs.FileHandle;
    try {
      handle = await fs.open(target, OPEN_DIR);
    } catch (error) {
      if (isErrno(error, 'ENOTDIR') && (await isLink(target))) throw mismatch();
      if (!create || !isErrno(error, 'ENOENT')) throw error;
      await fs.mkdir(target, 0o777).catch((mkdirError: unknown) => {
        if (!isErrno(mkdirError, 'EEXIST')) throw mkdirError;
      });
      handle = await fs.open(target, OPEN_DIR);
    }
    if (this.procFd) return new DirHandle(handle, real, `/proc/self/fd/${handle.fd}`);
    try {
      await verifyByPath(handle, real);
    } catch (error) {
      await handle.close();
      throw error;
    }
    return new DirHandle(handle, real, real);
  }

  private async openRoot(): Promise<DirHandle> {
    const handle = await fs.open(this.root, O_RDONLY | O_DIRECTORY);
    try {
      if (this.procFd) {
        const via = `/proc/self/fd/${handle.fd}`;
        // The root itself may have been replaced by a link since start-up.
        if ((await fs.readlink(via)) !== this.root) throw mismatch();
        return new DirHandle(handle, this.root, via);
      }
      await verifyByPath(handle, this.root);
      return new DirHandle(handle, this.root, this.root);
    } catch (error) {
      await handle.close();
      throw error;
    }
  }
}

/** Without /proc: the path must still be real and name the same directory as the descriptor. */
async function verifyByPath(handle: fs.FileHandle, real: string): Promise<void> {
  const [opened, resolved] = await Promise.all([handle.stat(), fs.realpath(real)]);
  if (resolved !== real) throw mismatch();
  const named = await fs.stat(real);
  if (named.dev !== opened.dev || named.ino !== opened.ino) throw mismatch();
}
