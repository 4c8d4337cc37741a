import type { Collision, CollisionDetection, UniqueIdentifier } from '@dnd-kit/core';

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Intersection over union of two rectangles, rounded to 4 places; 0 when they do not overlap. */
export function overlapRatio(a: Box, b: Box): number {
  const width = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const height = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  if (width <= 0 || height <= 0) return 0;
  const intersection = width * height;
  const union = a.width * a.height + b.width * b.height - intersection;
  return Number((intersection / union).toFixed(4));
}

export interface RankedTarget<Id> {
  id: Id;
  ratio: number;
}

/**
 * The targets the subject overlaps, best overlap first. Equal ratios keep the
 * order in which the targets are given (their registration order).
 */
export function rankByOverlap<Id>(
  subject: Box,
  targets: Iterable<{ id: Id; rect: Box | null | undefined }>,
): RankedTarget<Id>[] {
  const ranked: RankedTarget<Id>[] = [];
  for (const { id, rect } of targets) {
    if (!rect) continue;
    const ratio = overlapRatio(subject, rect);
    if (ratio > 0) ranked.push({ id, ratio });
  }
  // Array.prototype.sort is stable, so ties stay in registration order.
  return ranked.sort((a, b) => b.ratio - a.ratio);
}

/** Collision detection for the board: the floating copy against every drop target. */
export const overlapCollision: CollisionDetection = ({
  collisionRect,
  droppableRects,
  droppableContainers,
}) => {
  const byId = new Map(droppableContainers.map((container) => [container.id, container]));
  const ranked = rankByOverlap<UniqueIdentifier>(
    collisionRect,
    droppableContainers.map((container) => ({
      id: container.id,
      rect: droppableRects.get(container.id),
    })),
  );
  return ranked.map(({ id, ratio }): Collision => ({
    id,
    data: { droppableContainer: byId.get(id), value: ratio },
  }));
};
