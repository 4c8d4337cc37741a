import {
  Bed,
  Brain,
  Briefcase,
  Dumbbell,
  Footprints,
  Pill,
  Salad,
  Smile,
  Sparkles,
  StretchHorizontal,
  type LucideIcon,
} from 'lucide-react';
import { createElement } from 'react';
import type { TaskType } from '../../core/week/types';

const ICONS: Readonly<Record<TaskType, LucideIcon>> = {
  fitness: Dumbbell,
  'work-3h': Briefcase,
  'work-flex': Briefcase,
  healthy: Salad,
  stretch: StretchHorizontal,
  meditation: Brain,
  bed: Bed,
  teeth: Smile,
  creatine: Pill,
  run: Footprints,
  custom: Sparkles,
};

/** The outline icon of a task type; sparkles for anything unknown. */
export function TaskTypeIcon({ taskType, size }: { taskType: string; size: number }) {
  return createElement(ICONS[taskType as TaskType] ?? Sparkles, { size, 'aria-hidden': true });
}
