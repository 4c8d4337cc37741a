/** Shown for a few seconds after a day's last open task was ended. */
export function DayCompleteBanner({ dayLabel }: { dayLabel: string }) {
  return (
    <div className="day-complete-banner" role="status" aria-live="polite">
      {dayLabel} complete! Cards stay in the column — a fresh set is ready in <strong>To do</strong>
      .
    </div>
  );
}

/** A failure of an AI action of the board. */
export function ErrorBanner({ message }: { message: string }) {
  return (
    <div className="day-complete-banner plan-error-banner" role="alert">
      {message}
    </div>
  );
}
