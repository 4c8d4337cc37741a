/** Why a tool call failed, as the caller should read it. */
export type FailureKind =
  | 'invalid' // the request or its parameters are wrong
  | 'refused' // the path leaves the workspace, or the operating system denies access
  | 'not_found'
  | 'exists'
  | 'too_large';

const STATUS: Record<FailureKind, number> = {
  invalid: 400,
  refused: 403,
  not_found: 404,
  exists: 409,
  too_large: 413,
};

/** A failure that is the caller's to fix; its message is safe to show and holds no file contents. */
export class ToolError extends Error {
  constructor(
    readonly kind: FailureKind,
    message: string,
  ) {
    super(message);
    this.name = 'ToolError';
  }

  get status(): number {
    return STATUS[this.kind];
  }
}

interface SystemError {
  code: string;
}

function isSystemError(error: unknown): error is SystemError {
  return error instanceof Error && typeof (error as Partial<SystemError>).code === 'string';
}

/**
 * Turns an error from the file system into a ToolError about `shown` (the path as the caller
 * named it), so that no real path outside the workspace ever reaches the caller. Anything
 * that is not a known file-system condition is passed on unchanged as an unexpected error.
 */
export function explainFsError(error: unknown, shown: string): unknown {
  if (error instanceof ToolError || !isSystemError(error)) return error;
  switch (error.code) {
    case 'ENOENT':
      return new ToolError('not_found', `No such file or directory: ${shown}`);
    case 'EEXIST':
      return new ToolError('exists', `Already exists: ${shown}`);
    case 'ENOTDIR':
      return new ToolError('invalid', `Not a directory (on the way to ${shown})`);
    case 'EISDIR':
      return new ToolError('invalid', `Is a directory: ${shown}`);
    case 'ENOTEMPTY':
      return new ToolError('exists', `Directory not empty: ${shown}`);
    case 'ELOOP':
    case 'EMLINK':
      return new ToolError('refused', `A symbolic link is in the way: ${shown}`);
    case 'EACCES':
    case 'EPERM':
      return new ToolError('refused', `Permission denied: ${shown}`);
    case 'ENAMETOOLONG':
      return new ToolError('invalid', `Name too long: ${shown}`);
    case 'EINVAL':
      return new ToolError('invalid', `Invalid operation on ${shown}`);
    case 'EXDEV':
      return new ToolError('invalid', `Cannot move across file systems: ${shown}`);
    case 'ENOSPC':
    case 'EDQUOT':
      return new ToolError('refused', `No space left for ${shown}`);
    default:
      return error;
  }
}
