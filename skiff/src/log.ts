/** Skiff's log: one line per event, facts to standard output and errors to standard error. */
export interface Log {
  info(line: string): void;
  error(line: string): void;
}

export function streamLog(info: NodeJS.WritableStream, error: NodeJS.WritableStream): Log {
  return {
    info: (line) => info.write(`${line}\n`),
    error: (line) => error.write(`${line}\n`),
  };
}

/** Strips line breaks so a caller-chosen text can never forge a log line. */
export function oneLine(text: string, max = 300): string {
  const flat = text.replace(/[\r\n\u2028\u2029]+/g, ' ');
  return flat.length > max ? `${flat.slice(0, max)}…` : flat;
}
