// Placeholder shape until the week model's shared types land.
export interface OnboardingRecord {
  identity: string;
  habits: string[];
  customHabits: string[];
  completed?: boolean;
  completedAt?: number;
}

export interface OnboardingProps {
  onComplete(record: OnboardingRecord): void;
}

export default function Onboarding({ onComplete }: OnboardingProps) {
  return (
    <div className="onboarding">
      <button
        type="button"
        onClick={() =>
          onComplete({
            identity: 'structured',
            habits: [],
            customHabits: [],
            completed: true,
            completedAt: Date.now(),
          })
        }
      >
        Continue
      </button>
    </div>
  );
}
