import type { ReactNode } from 'react';
import { RING_DOT_RADIUS, RING_RADIUS, RING_SIZE, RING_STROKE, ringGeometry } from './ring';

export interface StatRingProps {
  /** Unique per chip: the gradient's element id is derived from it. */
  chipId: string;
  percentage: number;
  children?: ReactNode;
}

export function StatRing({ chipId, percentage, children }: StatRingProps) {
  const gradientId = `stat-ring-grad-${chipId}`;
  const { dashArray, dot } = ringGeometry(percentage);
  const centre = RING_SIZE / 2;
  return (
    <span className="stat-ring">
      <svg
        className="stat-ring__svg"
        width={RING_SIZE}
        height={RING_SIZE}
        viewBox={`0 0 ${RING_SIZE} ${RING_SIZE}`}
        aria-hidden="true"
      >
        <defs>
          <linearGradient id={gradientId} x1="0%" y1="0%" x2="100%" y2="100%">
            <stop offset="0%" stopColor="#6366f1" />
            <stop offset="55%" stopColor="#3b82f6" />
            <stop offset="100%" stopColor="#2dd4bf" />
          </linearGradient>
        </defs>
        <circle
          className="stat-ring__track"
          cx={centre}
          cy={centre}
          r={RING_RADIUS}
          fill="none"
          stroke="rgba(255, 255, 255, 0.08)"
          strokeWidth={RING_STROKE}
        />
        {/* Kept in place at 0 % (hidden) so that the first completion grows the arc
            from nothing instead of drawing it at once. */}
        <circle
          className="stat-ring__progress"
          cx={centre}
          cy={centre}
          r={RING_RADIUS}
          fill="none"
          stroke={`url(#${gradientId})`}
          strokeWidth={RING_STROKE}
          strokeLinecap="round"
          strokeDasharray={dashArray}
          visibility={percentage > 0 ? 'visible' : 'hidden'}
          transform={`rotate(-90 ${centre} ${centre})`}
        />
        <circle
          className="stat-ring__dot"
          cx={dot.x}
          cy={dot.y}
          r={RING_DOT_RADIUS}
          fill={`url(#${gradientId})`}
        />
      </svg>
      <span className="stat-ring__icon">{children}</span>
    </span>
  );
}
