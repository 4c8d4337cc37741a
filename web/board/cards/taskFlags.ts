import type { AgentStatus, Task } from '../../core/week/types';

/** The record of a completed day: never changed, moved or removed. */
export function isFrozen(task: Task): boolean {
  return task.archived === true;
}

export function isRunning(task: Task): boolean {
  return task.status === 'in_progress';
}

/** A locked task cannot be picked up. */
export function isLocked(task: Task): boolean {
  return isFrozen(task) || isRunning(task);
}

/** Completed by the user, or by a finished agent run that the store has not caught up with. */
export function hasDoneLook(task: Task): boolean {
  return task.status === 'completed' || task.agentStatus === 'completed';
}

export function hasAgent(task: Task): boolean {
  return task.agentStatus !== undefined || task.ghostAgentId !== undefined;
}

export function isAgentBusy(task: Task): boolean {
  return task.agentStatus === 'pending' || task.agentStatus === 'running';
}

export function isGhostDone(task: Task): boolean {
  return task.agentStatus === 'completed';
}

const AGENT_LABELS: Record<AgentStatus, string> = {
  pending: 'Queued',
  running: 'Working',
  completed: 'Done',
  failed: 'Failed',
};

/** The text after "Ghost · " on a card's agent badge, or null for no badge. */
export function agentBadgeLabel(task: Task): string | null {
  if (!hasAgent(task) || task.agentStatus === undefined) return null;
  return AGENT_LABELS[task.agentStatus] ?? null;
}

/** Whether the agent button opens the existing run instead of starting a new one. */
export function agentButtonViewsRun(task: Task): boolean {
  return isAgentBusy(task) || (hasAgent(task) && task.agentStatus !== 'failed');
}

export type CardButton = 'start' | 'ghost' | 'end' | 'undo' | 'return' | 'delete';

export interface CardButtonContext {
  canDeployGhost: boolean;
  canRemove: boolean;
}

/** The buttons a card shows, in display order. Frozen tasks show none. */
export function cardButtons(task: Task, context: CardButtonContext): CardButton[] {
  if (isFrozen(task)) return [];
  const running = isRunning(task);
  const done = hasDoneLook(task);
  const idle = task.status === 'idle' && !done;
  const buttons: CardButton[] = [];
  if (idle) buttons.push('start');
  if (idle && context.canDeployGhost) buttons.push('ghost');
  if (running) buttons.push('end');
  if (done) buttons.push('undo');
  if (task.columnId !== 'backlog' && !running && !done) buttons.push('return');
  if (task.taskType === 'custom' && !running && context.canRemove) buttons.push('delete');
  return buttons;
}
