/** Geometry of the progress ring drawn around a chip's icon. */
export const RING_SIZE = 40;
export const RING_STROKE = 2.5;
export const RING_RADIUS = (RING_SIZE - RING_STROKE) / 2;
export const RING_CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;
export const RING_DOT_RADIUS = RING_STROKE * 0.95;

export interface RingGeometry {
  /** Dash pattern of the progress arc: one dash of the arc, one gap of the rest. */
  dashArray: string;
  /** Head of the arc; at twelve o'clock for 0 %. */
  dot: { x: number; y: number };
}

export function ringGeometry(percentage: number): RingGeometry {
  const arc = (RING_CIRCUMFERENCE * percentage) / 100;
  const angle = ((percentage / 100) * 360 - 90) * (Math.PI / 180);
  const centre = RING_SIZE / 2;
  return {
    dashArray: `${arc} ${RING_CIRCUMFERENCE - arc}`,
    dot: { x: centre + RING_RADIUS * Math.cos(angle), y: centre + RING_RADIUS * Math.sin(angle) },
  };
}
