import { Star } from 'lucide-react';
import { starFills } from './stars';

/** A read-only rating: five small amber stars, or "Not rated". */
export function StarDisplay({ rating }: { rating: number | null | undefined }) {
  if (typeof rating !== 'number')
    return <em className="star-display star-display--empty">Not rated</em>;
  return (
    <span className="star-display" role="img" aria-label={`${rating} out of 5 stars`}>
      {starFills(rating).map((filled, position) => (
        <Star
          key={position}
          size={13}
          aria-hidden="true"
          className={
            filled ? 'star-display__star star-display__star--filled' : 'star-display__star'
          }
        />
      ))}
    </span>
  );
}
