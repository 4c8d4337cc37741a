/** Which of the five stars are filled for a rating: position p is filled when p < rating. */
export function starFills(rating: number): boolean[] {
  return [0, 1, 2, 3, 4].map((position) => position < rating);
}
