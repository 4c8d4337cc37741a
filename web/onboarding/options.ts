import {
  BookOpen,
  Dumbbell,
  Flame,
  LayoutGrid,
  Pill,
  Rocket,
  Sunrise,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import type { IdentityKey, PresetHabitKey } from '../core/week/types';

interface Option<Key> {
  key: Key;
  title: string;
  description: string;
  Icon: LucideIcon;
}

export const IDENTITY_OPTIONS: readonly Option<IdentityKey>[] = [
  {
    key: 'entrepreneur',
    title: 'The Entrepreneur',
    description: 'Build, sell, ship — without burning out',
    Icon: Rocket,
  },
  {
    key: 'high-performer',
    title: 'The High-Performer',
    description: 'Peak shape, mental and physical, every day',
    Icon: Flame,
  },
  {
    key: 'structured',
    title: 'The Operator',
    description: 'Clean routines and predictable weeks',
    Icon: LayoutGrid,
  },
  {
    key: 'biohacker',
    title: 'The Biohacker',
    description: 'Measure, optimize and find the patterns',
    Icon: Zap,
  },
];

export const PRESET_OPTIONS: readonly Option<PresetHabitKey>[] = [
  {
    key: 'work',
    title: 'Deep work — 1–3h block',
    description: 'Focused, undistracted work time',
    Icon: LayoutGrid,
  },
  {
    key: 'training',
    title: 'Training',
    description: 'Lifting, running or mobility',
    Icon: Dumbbell,
  },
  {
    key: 'supplements',
    title: 'Supplements / Creatine',
    description: 'Daily stack — every single day',
    Icon: Pill,
  },
  { key: 'reading', title: 'Reading', description: 'Input and reflection', Icon: BookOpen },
  {
    key: 'morning',
    title: 'Morning routine',
    description: 'Wake up, make the bed, get moving',
    Icon: Sunrise,
  },
];
