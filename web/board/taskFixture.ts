import type { Task } from '../core/week/types';

/** A plain idle pool task for tests; fields can be overridden. */
export function makeTask(id: string, fields: Partial<Task> = {}): Task {
  return {
    id,
    taskType: 'custom',
    title: id,
    duration: '—',
    columnId: 'backlog',
    status: 'idle',
    ...fields,
  };
}
