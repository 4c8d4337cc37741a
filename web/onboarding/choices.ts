/** The habit picks of the onboarding flow: presets in the order chosen, then the user's own habits. */
import type { PresetHabitKey } from '../core/week/types';

export type PresetKey = PresetHabitKey;

export interface HabitChoices {
  presets: readonly PresetKey[];
  customHabits: readonly string[];
}

export const MAX_HABITS = 3;
export const MIN_HABITS = 2;
export const REPLACE_HINT = 'Replacing your last preset pick to make room.';

export const NO_HABITS: HabitChoices = { presets: [], customHabits: [] };

export function habitTotal(choices: HabitChoices): number {
  return choices.presets.length + choices.customHabits.length;
}

/** A preset that is not chosen cannot be picked once three habits are chosen. */
export function isPresetDisabled(choices: HabitChoices, key: PresetKey): boolean {
  return !choices.presets.includes(key) && habitTotal(choices) >= MAX_HABITS;
}

export function togglePreset(choices: HabitChoices, key: PresetKey): HabitChoices {
  if (choices.presets.includes(key)) {
    return { ...choices, presets: choices.presets.filter((chosen) => chosen !== key) };
  }
  if (habitTotal(choices) >= MAX_HABITS) return choices;
  return { ...choices, presets: [...choices.presets, key] };
}

export interface AddCustomOutcome {
  choices: HabitChoices;
  /** The hint to show under the composer, or null to clear it. */
  hint: string | null;
}

/**
 * Adds the composer text as a custom habit. Own habits push out the most
 * recently chosen preset when the list is full, but never another own habit,
 * so three own habits plus a fourth make four. Returns null for blank text.
 */
export function addCustomHabit(choices: HabitChoices, text: string): AddCustomOutcome | null {
  const habit = text.trim();
  if (habit === '') return null;
  const total = habitTotal(choices);
  const hint = total >= MAX_HABITS ? REPLACE_HINT : null;
  const lower = habit.toLowerCase();
  if (choices.customHabits.some((existing) => existing.toLowerCase() === lower)) {
    return { choices, hint };
  }
  const presets =
    total + 1 > MAX_HABITS && choices.presets.length > 0
      ? choices.presets.slice(0, -1)
      : choices.presets;
  return { choices: { presets, customHabits: [...choices.customHabits, habit] }, hint };
}

export function removeCustomHabit(choices: HabitChoices, index: number): HabitChoices {
  return { ...choices, customHabits: choices.customHabits.filter((_, i) => i !== index) };
}

export function canFinishHabits(choices: HabitChoices): boolean {
  const total = habitTotal(choices);
  return total >= MIN_HABITS && total <= MAX_HABITS;
}
