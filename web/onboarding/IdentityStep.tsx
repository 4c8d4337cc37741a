import { ArrowRight, Check } from 'lucide-react';
import type { IdentityKey } from '../core/week/types';
import { IDENTITY_OPTIONS } from './options';

interface IdentityStepProps {
  identity: IdentityKey | null;
  onChoose(identity: IdentityKey): void;
  onNext(): void;
}

export default function IdentityStep({ identity, onChoose, onNext }: IdentityStepProps) {
  return (
    <>
      <header className="onboarding__head">
        <p className="onboarding__eyebrow">Step 1 — identity</p>
        <h2 id="onboarding-title" className="onboarding__title">
          Which identity are you building right now?
        </h2>
        <p className="onboarding__subtitle">
          Pick the one closest to you — we tune your rhythm from there.
        </p>
      </header>
      <div className="onboarding__body">
        <div className="onboarding__identity-grid">
          {IDENTITY_OPTIONS.map(({ key, title, description, Icon }) => {
            const selected = key === identity;
            return (
              <button
                key={key}
                type="button"
                className={`onboarding-option onboarding-option--tile${selected ? ' onboarding-option--selected' : ''}`}
                aria-pressed={selected}
                onClick={() => onChoose(key)}
              >
                <span className="onboarding-option__icon">
                  <Icon size={20} aria-hidden />
                </span>
                <span className="onboarding-option__text">
                  <span className="onboarding-option__title">{title}</span>
                  <span className="onboarding-option__description">{description}</span>
                </span>
                {selected && <Check className="onboarding-option__check" size={16} aria-hidden />}
              </button>
            );
          })}
        </div>
      </div>
      <footer className="onboarding__footer">
        <span className="onboarding__count">{identity ? '1 selected' : 'Pick one'}</span>
        <button
          type="button"
          className="onboarding__next"
          disabled={identity === null}
          onClick={onNext}
        >
          Next
          <ArrowRight size={16} aria-hidden />
        </button>
      </footer>
    </>
  );
}
