import { directoryTree, getFileInfo, listDirectory, readTextFile } from './read.js';
import { grepFiles, searchFiles } from './search.js';
import type { Tool } from './tool.js';
import { appendFile, createDirectory, editFile, moveFile, writeFile } from './write.js';

/** Every tool Skiff offers. There is deliberately no tool that deletes anything. */
export const TOOLS: readonly Tool[] = [
  listDirectory,
  directoryTree,
  getFileInfo,
  readTextFile,
  searchFiles,
  grepFiles,
  writeFile,
  appendFile,
  editFile,
  createDirectory,
  moveFile,
];

const BY_NAME = new Map(TOOLS.map((tool) => [tool.name, tool]));

export function findTool(name: string): Tool | undefined {
  return BY_NAME.get(name);
}
