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

const ICONS: Partial<Record<string, LucideIcon>> = {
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
};

/** The task card's icon for a task type; sparkles for custom and unknown types. */
export function TaskTypeIcon({ taskType, size }: { taskType: string; size: number }) {
  return createElement(ICONS[taskType] ?? Sparkles, { size, 'aria-hidden': true });
}
