import { Sparkles } from 'lucide-react';

export default function PreparingStep() {
  return (
    <div className="onboarding__preparing" role="status">
      <div className="onboarding__spinner" aria-hidden>
        <div className="onboarding__spinner-ring" />
        <div className="onboarding__spinner-core">
          <Sparkles className="onboarding__spinner-sparkle" size={26} />
        </div>
      </div>
      <p id="onboarding-title" className="onboarding__preparing-text">
        Tidewell is reading your goals and engineering your optimal day sequence…
      </p>
      <div className="onboarding__dots" aria-hidden>
        <span />
        <span />
        <span />
      </div>
    </div>
  );
}
