import { useEffect, useState } from 'react';
import type { IdentityKey, OnboardingRecord } from '../core/week/types';
import { NO_HABITS, type HabitChoices } from './choices';
import HabitsStep from './HabitsStep';
import IdentityStep from './IdentityStep';
import PreparingStep from './PreparingStep';
import '../styles/onboarding.css';

/** How long the preparation screen shows before the flow hands over. */
export const PREPARING_MS = 2500;
const STEP_COUNT = 3;

export interface OnboardingProps {
  onComplete(record: OnboardingRecord): void;
}

export default function Onboarding({ onComplete }: OnboardingProps) {
  const [step, setStep] = useState<1 | 2 | 3>(1);
  const [identity, setIdentity] = useState<IdentityKey | null>(null);
  const [choices, setChoices] = useState<HabitChoices>(NO_HABITS);

  useEffect(() => {
    if (step !== 3 || identity === null) return;
    const timer = window.setTimeout(() => {
      onComplete({
        identity,
        habits: [...choices.presets],
        customHabits: [...choices.customHabits],
        completedAt: Date.now(),
      });
    }, PREPARING_MS);
    return () => window.clearTimeout(timer);
    // The answers are fixed once the preparation step shows.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [step]);

  return (
    <div className="onboarding">
      <div
        className="onboarding__dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="onboarding-title"
      >
        <div className="onboarding__progress">
          <div
            className="onboarding__progress-track"
            role="progressbar"
            aria-valuemin={1}
            aria-valuemax={STEP_COUNT}
            aria-valuenow={step}
          >
            <div
              className="onboarding__progress-fill"
              style={{ width: `${(step / STEP_COUNT) * 100}%` }}
            />
          </div>
          <span className="onboarding__progress-label">
            Step {step} of {STEP_COUNT}
          </span>
        </div>
        {step === 1 && (
          <IdentityStep identity={identity} onChoose={setIdentity} onNext={() => setStep(2)} />
        )}
        {step === 2 && (
          <HabitsStep
            choices={choices}
            onChange={setChoices}
            onBack={() => setStep(1)}
            onNext={() => setStep(3)}
          />
        )}
        {step === 3 && <PreparingStep />}
      </div>
    </div>
  );
}
