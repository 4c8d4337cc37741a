import fsSync, { constants, promises as fs, type Stats } from 'node:fs';
import path from 'node:path';
import { ToolError } from '../errors.js';

const { O_RDONLY, O_WRONLY, O_CREAT, O_EXCL, O_DIRECTORY, O_NOFOLLOW } = constants;
const OPEN_DIR = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
const CREATE_NEW = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;

function sameFile(a: Stats, b: Stats): boolean {
  return a.dev === b.dev && a.ino === b.ino;
}

/**
 * An open directory inside the workspace, and the path through which its children are reached.
 *
 * On Linux that path is `/proc/self/fd/<fd>`: the kernel resolves it to the very directory the
 * descriptor holds, so `child(name)` behaves like the *at() family of calls and no rename or
 * link swapped in above the directory afterwards can redirect it. Elsewhere the path is the
 * directory's real path, verified against the descriptor after every open; there, everything
 * that creates, renames or removes an entry runs with the working directory pinned to the open
 * directory (see `pinned`), which anchors relative names the same way.
 */
export class DirHandle {
  constructor(
    readonly handle: fs.FileHandle,
    /** The real path this directory had when it was checked; for messages and the fallback. */
    readonly real: string,
    private readonly via: string,
  ) {}

  child(name: string): string {
    return `${this.via}/${name}`;
  }

  /**
   * Proves that `file`, just opened as `child(name)`, is that entry of this directory. Through
   * /proc that holds by construction; by path, a link swapped in above the directory between
   * its check and the open would have redirected the open, so both are checked again.
   */
  async verifyOpened(name: string, file: fs.FileHandle): Promise<void> {
    if (!this.byPath) return;
    await this.verifyStill();
    const [opened, named] = await Promise.all([file.stat(), fs.lstat(this.child(name))]);
    if (!sameFile(opened, named)) throw mismatch();
  }

  private get byPath(): boolean {
    return this.via === this.real;
  }

  /**
   * By path: runs `op` synchronously with the working directory set to this directory, once
   * it is proven to be the open directory itself. Relative names in `op` then resolve from the
   * directory object, not its path, whatever is swapped in above it meanwhile. Synchronous, so
   * nothing else on the event loop can run while the working directory is moved; every other
   * path Skiff uses is absolute.
   */
  private pinned<T>(op: () => T): T {
    const previous = currentDirectory();
    process.chdir(this.real);
    try {
      if (!sameFile(fsSync.statSync('.'), fsSync.fstatSync(this.handle.fd))) throw mismatch();
      return op();
    } finally {
      process.chdir(previous);
    }
  }

  /** The entry `name` itself (a link is not followed). */
  async lstatIn(name: string): Promise<Stats> {
    if (!this.byPath) return fs.lstat(this.child(name));
    return this.pinned(() => fsSync.lstatSync(name));
  }

  /** The directory's entries, sorted by name. */
  async entries(): Promise<fsSync.Dirent[]> {
    const entries = this.byPath
      ? this.pinned(() => fsSync.readdirSync('.', { withFileTypes: true }))
      : await fs.readdir(this.via, { withFileTypes: true });
    return entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  async mkdirIn(name: string): Promise<void> {
    if (!this.byPath) return fs.mkdir(this.child(name), 0o777);
    this.pinned(() => fsSync.mkdirSync(name, 0o777));
  }

  async renameIn(from: string, to: string): Promise<void> {
    if (!this.byPath) return fs.rename(this.child(from), this.child(to));
    this.pinned(() => fsSync.renameSync(from, to));
  }

  /**
   * Renames or hard-links the entry `name` to `targetName` in `target` (possibly this same
   * directory). By path, the source side is pinned; a destination in another directory is
   * reached by its verified path, which a link swapped in at that moment could still redirect.
   */
  async transfer(
    how: 'rename' | 'link',
    name: string,
    target: DirHandle,
    targetName: string,
  ): Promise<void> {
    const move = how === 'rename' ? fs.rename : fs.link;
    if (!this.byPath) return move(this.child(name), target.child(targetName));
    const moveSync = how === 'rename' ? fsSync.renameSync : fsSync.linkSync;
    const sameDirectory = target.real === this.real;
    this.pinned(() => moveSync(name, sameDirectory ? targetName : target.child(targetName)));
    if (!sameDirectory) await target.verifyStill();
  }

  async unlinkIn(name: string): Promise<void> {
    if (!this.byPath) return fs.unlink(this.child(name));
    this.pinned(() => fsSync.unlinkSync(name));
  }

  /** Creates a new file (never an existing one, never through a link) open for writing. */
  async createNew(name: string): Promise<fs.FileHandle> {
    if (!this.byPath) return fs.open(this.child(name), CREATE_NEW, 0o666);
    // Created pinned, then reopened by path without O_CREAT and proven to be the same file.
    const made = this.pinned(() => {
      const fd = fsSync.openSync(name, CREATE_NEW, 0o666);
      try {
        return fsSync.fstatSync(fd);
      } finally {
        fsSync.closeSync(fd);
      }
    });
    const file = await fs.open(this.child(name), O_WRONLY | O_NOFOLLOW);
    if (!sameFile(await file.stat(), made)) {
      await file.close();
      throw mismatch();
    }
    return file;
  }

  /** By path: the directory's real path must still name the directory that is open. */
  async verifyStill(): Promise<void> {
    if (this.byPath) await verifyByPath(this.handle, this.real);
  }

  async close(): Promise<void> {
    await this.handle.close().catch(() => undefined);
  }
}

function currentDirectory(): string {
  try {
    return process.cwd();
  } catch {
    return '/'; // the starting folder was removed: any folder will do to come back to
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
      await parent.mkdirIn(name).catch((mkdirError: unknown) => {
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
  if (!sameFile(named, opened)) throw mismatch();
}
