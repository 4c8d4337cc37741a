import { memo, type CSSProperties } from 'react';
import type { Task } from '../../core/week/types';
import type { CardActions } from '../cards/TaskCard';
import { ORBIT_SPIN_SECONDS } from './geometry';
import { OrbitalNode } from './OrbitalNode';
import { OrbitNodeCard } from './OrbitNodeCard';
import { useOrbitRotation } from './useOrbitRotation';

interface OrbitalStageProps {
  pool: readonly Task[];
  draggingId: string | null;
  actions: CardActions;
  ghostDeployingId: string | null;
  centerValue: number;
  centerMax: number;
}

const RING_STYLE = { '--orbital-spin-duration': `${ORBIT_SPIN_SECONDS}s` } as CSSProperties;

/** The pool as nodes circling a core that counts the completed days. */
function OrbitalStageView({
  pool,
  draggingId,
  actions,
  ghostDeployingId,
  centerValue,
  centerMax,
}: OrbitalStageProps) {
  const { ringRef, expandedId, toggle, close } = useOrbitRotation(pool.length);
  const openTask = expandedId === null ? undefined : pool.find((task) => task.id === expandedId);

  return (
    <div
      className={`orbital-stage${expandedId !== null ? ' orbital-stage--expanded' : ''}`}
      onClick={close}
    >
      <div className="orbital-stage__guide" aria-hidden />
      <div className="orbital-core" aria-label={`${centerValue} of ${centerMax} days complete`}>
        <div className="orbital-core__pulse" aria-hidden />
        <div className="orbital-core__counter">
          <span className="orbital-core__value">{centerValue}</span>
          <span className="orbital-core__max">/{centerMax}</span>
        </div>
      </div>
      <div ref={ringRef} className="orbital-orbit-ring" style={RING_STYLE}>
        {pool.map((task, index) => (
          <OrbitalNode
            key={task.id}
            task={task}
            index={index}
            count={pool.length}
            expanded={task.id === expandedId}
            dragging={task.id === draggingId}
            onToggle={toggle}
          />
        ))}
      </div>
      {openTask && (
        <OrbitNodeCard
          task={openTask}
          actions={actions}
          ghostDeploying={openTask.id === ghostDeployingId}
        />
      )}
    </div>
  );
}

export const OrbitalStage = memo(OrbitalStageView);
