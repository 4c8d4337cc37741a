import { chipPercentage, isChipComplete, type ChipData } from './chips';
import { StatRing } from './StatRing';
import { TaskTypeIcon } from '../cards/TaskTypeIcon';

export function StatChip({ chip }: { chip: ChipData }) {
  const complete = isChipComplete(chip.done, chip.target);
  return (
    <li className={complete ? 'stat-chip stat-chip--complete' : 'stat-chip'}>
      <StatRing chipId={chip.id} percentage={chipPercentage(chip.done, chip.target)}>
        <TaskTypeIcon taskType={chip.taskType} size={13} />
      </StatRing>
      <span className="stat-chip__label">{chip.label}</span>
      <span className="stat-chip__value">
        <span className="stat-chip__done">{chip.done}</span>
        <span className="stat-chip__target">/{chip.target}</span>
      </span>
    </li>
  );
}
