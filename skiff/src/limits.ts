/** Size limits that keep one request from exhausting memory or flooding the caller. */
export const LIMITS = {
  /** A request body; JSON escaping can make it much larger than the content it carries. */
  bodyBytes: 24 * 1024 * 1024,
  /** A file read whole by read_text_file, append_file or edit_file. */
  readBytes: 8 * 1024 * 1024,
  /** A file written by write_file, append_file or edit_file. */
  writeBytes: 8 * 1024 * 1024,
  /** One serialised tool result. */
  resultBytes: 16 * 1024 * 1024,
  /** A path argument, in characters. */
  pathChars: 4096,
  /** Entries returned by list_directory and directory_tree. */
  listEntries: 10_000,
  /** Entries visited by one search_files or grep_files walk. */
  walkEntries: 100_000,
  /** Matches returned by search_files. */
  searchMatches: 1_000,
  /** Matches returned by grep_files. */
  grepMatches: 1_000,
  grepDefaultMatches: 100,
  /** Files larger than this are skipped by grep_files. */
  grepFileBytes: 2 * 1024 * 1024,
  /** Bytes read by one grep_files walk before it stops and reports itself truncated. */
  grepTotalBytes: 256 * 1024 * 1024,
  /** Characters of one matching line returned by grep_files. */
  grepLineChars: 400,
  treeDepth: 10,
  treeDefaultDepth: 3,
  edits: 100,
} as const;
