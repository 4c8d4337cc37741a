import { z } from 'zod';
import { ToolError } from '../errors.js';
import { LIMITS } from '../limits.js';
import { readIn, readFileBytes, statEntry, walk, type WalkEntry } from '../workspace/files.js';
import type { Target, Workspace } from '../workspace/workspace.js';
import { compilePattern, type NameMatcher } from './glob.js';
import { defineTool, pathParam } from './tool.js';

const WALK_DEPTH = 64;

const excludeParam = z
  .array(z.string())
  .max(50)
  .optional()
  .describe('Patterns of names or paths to leave out, with everything below them');

function compileOrFail(pattern: string, what: string): NameMatcher {
  const matcher = compilePattern(pattern);
  if (typeof matcher === 'string') throw new ToolError('invalid', `${what}: ${matcher}`);
  return matcher;
}

function joinShown(base: Target, segments: readonly string[]): string {
  return base.segments.length === 0 ? segments.join('/') : `${base.shown}/${segments.join('/')}`;
}

/** Walks below `target`, leaving out excluded entries and stopping after the walk limit. */
async function walkIncluded(
  ws: Workspace,
  target: Target,
  excludes: readonly NameMatcher[],
  visit: (entry: WalkEntry, relative: string) => Promise<'continue' | 'stop'> | 'continue' | 'stop',
): Promise<boolean> {
  let visited = 0;
  return walk(ws, target, WALK_DEPTH, (entry) => {
    visited += 1;
    if (visited > LIMITS.walkEntries) return 'stop';
    const relative = entry.segments.join('/');
    if (excludes.some((exclude) => exclude(entry.dirent.name, relative))) return 'skip';
    return visit(entry, relative);
  });
}

export const searchFiles = defineTool({
  name: 'search_files',
  description:
    'Find files and directories by name below a directory. The pattern is a glob (*, **, ?, {a,b}) ' +
    'or, without wildcards, a part of the name; case is ignored.',
  schema: z.object({ path: pathParam, pattern: z.string(), excludePatterns: excludeParam }),
  async run({ ws }, { path, pattern, excludePatterns = [] }) {
    const matches = compileOrFail(pattern, 'pattern');
    const excludes = excludePatterns.map((exclude) => compileOrFail(exclude, 'excludePatterns'));
    const target = await ws.resolve(path);
    const found: string[] = [];
    let truncated = false;
    const complete = await walkIncluded(ws, target, excludes, ({ segments, dirent }, relative) => {
      if (!matches(dirent.name, relative)) return 'continue';
      if (found.length >= LIMITS.searchMatches) {
        truncated = true;
        return 'stop';
      }
      found.push(joinShown(target, segments));
      return 'continue';
    });
    return { path: target.shown, pattern, matches: found, truncated: truncated || !complete };
  },
});

interface GrepMatch {
  path: string;
  line: number;
  text: string;
}

/** Searches one file's lines for `query`; returns false once `found` is full. */
function grepText(
  text: string,
  shown: string,
  query: string,
  caseSensitive: boolean,
  found: GrepMatch[],
  max: number,
): boolean {
  const needle = caseSensitive ? query : query.toLowerCase();
  const lines = text.split('\n');
  for (let i = 0; i < lines.length; i += 1) {
    const line = (lines[i] as string).replace(/\r$/, '');
    if (!(caseSensitive ? line : line.toLowerCase()).includes(needle)) continue;
    if (found.length >= max) return false;
    found.push({ path: shown, line: i + 1, text: line.slice(0, LIMITS.grepLineChars) });
  }
  return true;
}

function isText(bytes: Buffer): boolean {
  return !bytes.subarray(0, 8000).includes(0);
}

export const grepFiles = defineTool({
  name: 'grep_files',
  description:
    'Find lines containing `query` (plain text, not a regular expression) in a file or in the text ' +
    'files below a directory. Case is ignored unless caseSensitive is true.',
  schema: z.object({
    path: pathParam,
    query: z.string().min(1).max(1000),
    maxResults: z.number().int().min(1).max(LIMITS.grepMatches).optional(),
    caseSensitive: z.boolean().optional(),
    excludePatterns: excludeParam,
  }),
  async run({ ws }, params) {
    const { path, query, caseSensitive = false } = params;
    const max = params.maxResults ?? LIMITS.grepDefaultMatches;
    const excludes = (params.excludePatterns ?? []).map((e) => compileOrFail(e, 'excludePatterns'));
    const target = await ws.resolve(path);
    const found: GrepMatch[] = [];
    let filesSearched = 0;
    let filesSkipped = 0;
    let bytesSearched = 0;
    let full = false;

    const search = (bytes: Buffer, shown: string): void => {
      if (!isText(bytes)) {
        filesSkipped += 1;
        return;
      }
      filesSearched += 1;
      bytesSearched += bytes.length;
      full = !grepText(bytes.toString('utf8'), shown, query, caseSensitive, found, max);
    };

    const info = await statEntry(ws, target);
    if (!info.isDirectory()) {
      search(await readFileBytes(ws, target, LIMITS.grepFileBytes), target.shown);
      return {
        path: target.shown,
        query,
        matches: found,
        truncated: full,
        filesSearched,
        filesSkipped,
      };
    }

    const complete = await walkIncluded(ws, target, excludes, async ({ segments, dirent, dir }) => {
      if (!dirent.isFile()) return 'continue';
      let bytes: Buffer;
      try {
        bytes = await readIn(dir, dirent.name, dirent.name, LIMITS.grepFileBytes);
      } catch {
        filesSkipped += 1; // too large, unreadable or swapped: leave it out
        return 'continue';
      }
      search(bytes, joinShown(target, segments));
      return full || bytesSearched >= LIMITS.grepTotalBytes ? 'stop' : 'continue';
    });
    return {
      path: target.shown,
      query,
      matches: found,
      truncated: full || !complete,
      filesSearched,
      filesSkipped,
    };
  },
});
