import { memo, useMemo } from 'react';
import type { Keystone, Task, WeekStats } from '../../core/week/types';
import '../../styles/stats.css';
import { deriveChips } from './chips';
import { StatChip } from './StatChip';

export interface HeaderStatsProps {
  weekStats: WeekStats;
  keystones?: Keystone[];
  cards: Task[];
}

/** The week's progress, one chip per keystone or per counted task type. */
export const HeaderStats = memo(function HeaderStats({
  weekStats,
  keystones,
  cards,
}: HeaderStatsProps) {
  const chips = useMemo(
    () => deriveChips(weekStats, keystones, cards),
    [weekStats, keystones, cards],
  );
  return (
    <div className="header-stats">
      <ul className="header-stats__list">
        {chips.map((chip) => (
          <StatChip key={chip.id} chip={chip} />
        ))}
      </ul>
    </div>
  );
});
