// The real board over a seeded week: 7 days x 15 tasks and 24 pool tasks.
import { createRoot } from 'react-dom/client';
import '../../../web/styles/base.css';
import { BoardView } from '../../../web/board/Board';
import { STORAGE_KEYS } from '../../../web/core/storage';
import { DAYS, defaultWeek, TASK_CATALOGUE } from '../../../web/core/week/model';
import { WeekStore } from '../../../web/core/week/store';
import type { Task, TaskType } from '../../../web/core/week/types';

const TYPES: TaskType[] = ['work-3h', 'healthy', 'stretch', 'meditation', 'bed', 'teeth', 'run'];
const RUNNING_PER_DAY = 3;

function task(id: string, index: number, fields: Partial<Task>, types = TYPES): Task {
  const taskType = types[index % types.length] ?? 'custom';
  const { title, duration } = TASK_CATALOGUE[taskType];
  return { id, taskType, title: `${title} ${index + 1}`, duration, columnId: 'backlog', status: 'idle', ...fields };
}

const now = Date.now();
const cards: Task[] = [];
// Without keystones loading keeps one teeth and one creatine task in the pool
// (and adds them when missing): the pool holds exactly one of each.
const POOL_TYPES: TaskType[] = ['teeth', 'creatine', 'work-3h', 'healthy', 'stretch', 'meditation', 'run', 'custom', 'work-flex', 'fitness', 'bed', 'run'];
for (let i = 0; i < 24; i++) {
  const types = i < 2 ? POOL_TYPES : POOL_TYPES.slice(2);
  cards.push(task(`pool-${i}`, i < 2 ? i : i - 2, {}, types));
}
for (const day of DAYS) {
  for (let i = 0; i < 15; i++) {
    // A few running tasks per day give "End task" buttons; the rest stay open so
    // ending one never completes the day.
    const running = i >= 15 - RUNNING_PER_DAY;
    cards.push(
      task(`${day.id}-${i}`, i, {
        columnId: day.id,
        columnOrder: i,
        ...(running ? { status: 'in_progress', startedAt: now - (i + 1) * 61_000 } : {}),
      }),
    );
  }
}

localStorage.clear();
const params = new URLSearchParams(location.search);
if (params.get('perf') === 'low') document.documentElement.setAttribute('data-perf', 'low');
localStorage.setItem(
  STORAGE_KEYS.week,
  JSON.stringify({ ...defaultWeek(), cards }),
);
const store = new WeekStore({
  userId: null,
  api: { putState: () => Promise.resolve(), putStateKeepAlive: () => undefined },
});
const root = document.getElementById('root');
if (root) {
  createRoot(root).render(<BoardView store={store} userEmail="bench@example.com" onLogout={() => undefined} />);
}
