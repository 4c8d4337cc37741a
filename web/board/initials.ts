const FALLBACK = 'TW';

/** Two letters for the user's avatar from the e-mail: "anna.berg@…" gives "AB", "x@…" gives "X". */
export function userInitials(email: string): string {
  const trimmed = email.trim();
  if (trimmed === '') return FALLBACK;
  const local = trimmed.split('@')[0] ?? '';
  const parts = local.split(/[._-]+/).filter((part) => part !== '');
  const [first, second] = parts;
  if (first !== undefined && second !== undefined) {
    return (first.charAt(0) + second.charAt(0)).toUpperCase();
  }
  const only = first ?? '';
  return only === '' ? FALLBACK : only.slice(0, 2).toUpperCase();
}
