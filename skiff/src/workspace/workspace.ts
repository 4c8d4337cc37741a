import { promises as fs } from 'node:fs';
import path from 'node:path';
import { ToolError, explainFsError } from '../errors.js';
import { LIMITS } from '../limits.js';
import { Anchors, type DirHandle } from './anchor.js';

/** A path inside the workspace, as real segments below its root. */
export interface Target {
  /** Real path segments below the root; empty for the root itself. */
  readonly segments: readonly string[];
  /** Whether the whole path existed when it was resolved. */
  readonly exists: boolean;
  /** The path relative to the root with "/" separators ("." for the root), for results and errors. */
  readonly shown: string;
}

/** The segments of `child` below `base` when it lies inside it (or is it), compared by segments. */
export function segmentsBelow(base: string, child: string): string[] | null {
  const relative = path.relative(base, child);
  if (relative === '') return [];
  if (path.isAbsolute(relative)) return null;
  const segments = relative.split(path.sep);
  return segments[0] === '..' ? null : segments;
}

export function showSegments(segments: readonly string[]): string {
  return segments.length === 0 ? '.' : segments.join('/');
}

function refuse(message: string): never {
  throw new ToolError('refused', message);
}

async function entryExists(candidate: string): Promise<boolean> {
  try {
    await fs.lstat(candidate);
    return true;
  } catch {
    return false;
  }
}

/**
 * The workspace folder and the only way tools reach the file system. Every path is confined
 * twice: first by resolving its real path and comparing segments with the root, then by
 * opening it through descriptors walked from the root without following links (see Anchors),
 * so a link swapped in between the check and the use is refused rather than followed.
 */
export class Workspace {
  private constructor(
    /** The root's real path. */
    readonly root: string,
    /** The root as it was given, which may go through links; absolute paths may use either. */
    private readonly given: string,
    private readonly anchors: Anchors,
  ) {}

  static async open(folder: string, anchorByPath = false): Promise<Workspace> {
    const given = path.resolve(folder);
    const root = await fs.realpath(given);
    const stat = await fs.stat(root);
    if (!stat.isDirectory()) throw new Error(`The workspace is not a directory: ${given}`);
    return new Workspace(root, given, await Anchors.forRoot(root, anchorByPath));
  }

  /** Splits a caller's path into segments below the root, refusing anything that leaves it. */
  private lexicalSegments(input: string): string[] {
    if (input.length > LIMITS.pathChars) {
      throw new ToolError('invalid', `Path longer than ${LIMITS.pathChars} characters`);
    }
    if (input.includes('\0')) throw new ToolError('invalid', 'Path contains a NUL character');
    const parts = input.split('/').filter((part) => part !== '' && part !== '.');
    // ".." is refused outright rather than folded away: folded lexically it would disagree
    // with the kernel whenever the segment before it is a link.
    if (parts.includes('..')) refuse(`Path may not contain "..": ${input}`);
    if (!path.isAbsolute(input)) return parts;
    const absolute = path.join('/', ...parts);
    const below = segmentsBelow(this.root, absolute) ?? segmentsBelow(this.given, absolute);
    if (below === null) refuse(`Path is outside the workspace: ${input}`);
    return below;
  }

  /**
   * Resolves `input` to real segments below the root. A path that does not exist yet is
   * resolved through its nearest existing parent; a dangling link on the way is refused,
   * because writing through it would create its target wherever it points.
   */
  async resolve(input: string): Promise<Target> {
    const lexical = this.lexicalSegments(input);
    const missing: string[] = [];
    const existing = lexical.slice();
    let real: string;
    for (;;) {
      const candidate = path.join(this.root, ...existing);
      try {
        real = await fs.realpath(candidate);
        break;
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code !== 'ENOENT' || existing.length === 0) {
          throw explainFsError(error, input);
        }
        if (await entryExists(candidate)) {
          refuse(`Path goes through a symbolic link to a missing target: ${input}`);
        }
        missing.unshift(existing.pop() as string);
      }
    }
    const below = segmentsBelow(this.root, real);
    if (below === null) refuse(`Path leads outside the workspace: ${input}`);
    const segments = [...below, ...missing];
    return { segments, exists: missing.length === 0, shown: showSegments(segments) };
  }

  /** Resolves the parent of `input` but keeps its last name as it is (the entry itself, not
   * what a link there points to). */
  async resolveEntry(input: string): Promise<{ parent: Target; name: string; shown: string }> {
    const lexical = this.lexicalSegments(input);
    const name = lexical.pop();
    if (name === undefined)
      throw new ToolError('invalid', 'The workspace root itself cannot be used here');
    const parent = await this.resolve(lexical.length === 0 ? '.' : lexical.join('/'));
    return { parent, name, shown: showSegments([...parent.segments, name]) };
  }

  /** Opens a subdirectory of an open directory without following a link there. */
  openSubdir(parent: DirHandle, name: string): Promise<DirHandle> {
    return this.anchors.openSubdir(parent, name);
  }

  withDir<T>(
    segments: readonly string[],
    create: boolean,
    use: (dir: DirHandle) => Promise<T>,
  ): Promise<T> {
    return this.anchors.withDir(segments, create, use);
  }
}
