/** One full turn of the orbit ring, in seconds. */
export const ORBIT_SPIN_SECONDS = 60;
/** Where an opened node is brought: the left of the circle (nine o'clock). */
const LEFT_ANGLE = 270;

/** A node's place on the ring: equal spacing clockwise from the top. */
export function nodeBaseAngle(index: number, count: number): number {
  return count > 0 ? (index / count) * 360 : 0;
}

/** The ring angle that puts node `index` of `count` at the left of the circle. */
export function ringAngleBringingLeft(index: number, count: number): number {
  return (LEFT_ANGLE - nodeBaseAngle(index, count) + 360) % 360;
}

/** Reads the leading number of a CSS angle such as "180deg"; 0 when there is none. */
export function parseAngle(text: string | null | undefined): number {
  const value = Number.parseFloat(text ?? '');
  return Number.isFinite(value) ? value : 0;
}

/** How far into the spin animation the ring stands at `angle`, in seconds. */
export function spinOffsetSeconds(angle: number): number {
  return (angle / 360) * ORBIT_SPIN_SECONDS;
}
