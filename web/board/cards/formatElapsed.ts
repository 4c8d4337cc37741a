const MINUTE_MS = 60_000;

/** Time since `startedAt` in whole minutes, rounded down: "<1 min", "12 min", "1h 5m", "2h". */
export function formatElapsed(startedAt: number, now: number): string {
  const minutes = Math.max(0, Math.floor((now - startedAt) / MINUTE_MS));
  if (minutes < 1) return '<1 min';
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours}h` : `${hours}h ${rest}m`;
}

/** The card's status line: running time, "Completed" or "Ready". */
export function cardStatusText(
  task: { status: string; startedAt?: number },
  doneLook: boolean,
  now: number,
): string {
  if (task.status === 'in_progress' && task.startedAt !== undefined) {
    return `In progress · ${formatElapsed(task.startedAt, now)}`;
  }
  return doneLook ? 'Completed' : 'Ready';
}
