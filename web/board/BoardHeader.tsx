import { memo, type ReactNode } from 'react';

/** The brand and, beside it, the week's statistics. */
function BoardHeaderView({ stats }: { stats?: ReactNode }) {
  return (
    <header className="header">
      <div className="header__brand">
        <span className="header__mark" aria-hidden />
        <div>
          <h1 className="header__title">Tidewell</h1>
          <p className="header__tagline">your weekly rhythm</p>
        </div>
      </div>
      {stats}
    </header>
  );
}

export const BoardHeader = memo(BoardHeaderView);
