/**
 * Name patterns for search_files: `*` (within one segment), `**` (any number of segments),
 * `?` and `{a,b}`; everything else matches itself. A pattern with none of these matches any
 * name that contains it. Matching ignores case, as the file systems of most users do.
 */
export type NameMatcher = (name: string, relativePath: string) => boolean;

const MAX_PATTERN_CHARS = 500;
const MAX_WILDCARDS = 20;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
}

function globSource(pattern: string): string {
  let source = '';
  let braceDepth = 0;
  for (let i = 0; i < pattern.length; i += 1) {
    const char = pattern[i] as string;
    if (char === '*') {
      if (pattern[i + 1] === '*') {
        const slashFollows = pattern[i + 2] === '/';
        source += slashFollows ? '(?:.*/)?' : '.*';
        i += slashFollows ? 2 : 1;
      } else {
        source += '[^/]*';
      }
    } else if (char === '?') {
      source += '[^/]';
    } else if (char === '{') {
      braceDepth += 1;
      source += '(?:';
    } else if (char === '}' && braceDepth > 0) {
      braceDepth -= 1;
      source += ')';
    } else if (char === ',' && braceDepth > 0) {
      source += '|';
    } else {
      source += escapeRegExp(char);
    }
  }
  return source + ')'.repeat(braceDepth);
}

/** Compiles a pattern, or returns an error text for one that is too long or too wild. */
export function compilePattern(pattern: string): NameMatcher | string {
  if (pattern.length === 0) return 'Pattern is empty';
  if (pattern.length > MAX_PATTERN_CHARS)
    return `Pattern longer than ${MAX_PATTERN_CHARS} characters`;
  const wildcards = (pattern.match(/[*?]/g) ?? []).length;
  if (wildcards > MAX_WILDCARDS) return `Pattern has more than ${MAX_WILDCARDS} wildcards`;
  if (!/[*?{]/.test(pattern)) {
    const needle = pattern.toLowerCase();
    return (name) => name.toLowerCase().includes(needle);
  }
  const regex = new RegExp(`^${globSource(pattern)}$`, 'i');
  // A pattern naming a path ("src/**/*.ts") is matched against the path, otherwise the name.
  return pattern.includes('/')
    ? (_name, relativePath) => regex.test(relativePath)
    : (name) => regex.test(name);
}
