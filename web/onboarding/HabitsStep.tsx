import { ArrowRight, Check, ChevronLeft, Plus, Sparkles, X } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import {
  addCustomHabit,
  canFinishHabits,
  habitTotal,
  isPresetDisabled,
  MAX_HABITS,
  removeCustomHabit,
  togglePreset,
  type HabitChoices,
} from './choices';
import { PRESET_OPTIONS } from './options';

/** How long the "replacing" hint stays after an own habit was added. */
export const HINT_MS = 2800;
const COMPOSER_MAX_LENGTH = 64;

interface HabitsStepProps {
  choices: HabitChoices;
  onChange(choices: HabitChoices): void;
  onBack(): void;
  onNext(): void;
}

export default function HabitsStep({ choices, onChange, onBack, onNext }: HabitsStepProps) {
  const [composer, setComposer] = useState('');
  const [hint, setHint] = useState<string | null>(null);
  const hintTimer = useRef<number | undefined>(undefined);
  const total = habitTotal(choices);
  const full = total >= MAX_HABITS;

  useEffect(() => () => window.clearTimeout(hintTimer.current), []);

  function addComposerHabit(event?: FormEvent) {
    event?.preventDefault();
    const outcome = addCustomHabit(choices, composer);
    if (!outcome) return;
    setHint(outcome.hint);
    onChange(outcome.choices);
    setComposer('');
    window.clearTimeout(hintTimer.current);
    hintTimer.current = window.setTimeout(() => setHint(null), HINT_MS);
  }

  return (
    <>
      <header className="onboarding__head">
        <p className="onboarding__eyebrow">Step 2 — keystone habits</p>
        <h2 id="onboarding-title" className="onboarding__title">
          Pick 2–3 keystone habits that MUST hit your weekly flow.
        </h2>
        <p className="onboarding__subtitle">
          These land in your orbit first — or write your own below.
        </p>
      </header>
      <div className="onboarding__body">
        <div className="onboarding__habit-list">
          {PRESET_OPTIONS.map(({ key, title, description, Icon }) => {
            const selected = choices.presets.includes(key);
            const disabled = isPresetDisabled(choices, key);
            const classes = ['onboarding-option', 'onboarding-option--row'];
            if (selected) classes.push('onboarding-option--selected');
            if (disabled) classes.push('onboarding-option--disabled');
            return (
              <button
                key={key}
                type="button"
                className={classes.join(' ')}
                aria-pressed={selected}
                disabled={disabled}
                onClick={() => onChange(togglePreset(choices, key))}
              >
                <span className="onboarding-option__icon">
                  <Icon size={18} aria-hidden />
                </span>
                <span className="onboarding-option__text">
                  <span className="onboarding-option__title">{title}</span>
                  <span className="onboarding-option__description">{description}</span>
                </span>
                {selected && <Check className="onboarding-option__check" size={16} aria-hidden />}
              </button>
            );
          })}
          {choices.customHabits.map((habit, index) => (
            <div
              key={`${index}-${habit}`}
              className="onboarding-option onboarding-option--row onboarding-option--selected onboarding-option--custom"
            >
              <span className="onboarding-option__icon">
                <Sparkles size={18} aria-hidden />
              </span>
              <span className="onboarding-option__text">
                <span className="onboarding-option__title">{habit}</span>
                <span className="onboarding-option__description">Custom keystone habit</span>
              </span>
              <button
                type="button"
                className="onboarding-option__remove"
                aria-label={`Remove ${habit}`}
                onClick={() => onChange(removeCustomHabit(choices, index))}
              >
                <X size={14} aria-hidden />
              </button>
            </div>
          ))}
        </div>
        <form className="onboarding__composer" onSubmit={addComposerHabit}>
          <input
            className="onboarding__composer-input"
            type="text"
            maxLength={COMPOSER_MAX_LENGTH}
            value={composer}
            aria-label="Your own keystone habit"
            placeholder={
              full ? 'Add another — replaces your last pick' : 'Add your own keystone habit…'
            }
            onChange={(event) => {
              setComposer(event.target.value);
              setHint(null);
            }}
          />
          <button
            type="submit"
            className="onboarding__composer-add"
            disabled={composer.trim() === ''}
          >
            <Plus size={16} aria-hidden />
            Add
          </button>
        </form>
        {hint && (
          <p className="onboarding__hint" role="status">
            {hint}
          </p>
        )}
      </div>
      <footer className="onboarding__footer">
        <button type="button" className="onboarding__back" onClick={onBack}>
          <ChevronLeft size={16} aria-hidden />
          Back
        </button>
        <span className="onboarding__count">
          {total} of {MAX_HABITS} selected
        </span>
        <button
          type="button"
          className="onboarding__next"
          disabled={!canFinishHabits(choices)}
          onClick={onNext}
        >
          Next
          <ArrowRight size={16} aria-hidden />
        </button>
      </footer>
    </>
  );
}
