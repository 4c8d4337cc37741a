import '../../styles/app.css';

export interface LandingProps {
  onGetStarted(): void;
}

/** A plain public front page until the full landing page takes its place. */
export default function LandingPlaceholder({ onGetStarted }: LandingProps) {
  return (
    <main className="landing-plain">
      <h1 className="landing-plain__title">Tidewell</h1>
      <p className="landing-plain__tagline">Your weekly rhythm. Synced across every device.</p>
      <button type="button" className="landing-plain__cta" data-tw-auth="" onClick={onGetStarted}>
        Sign in
      </button>
    </main>
  );
}
