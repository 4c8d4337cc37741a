/** Which guest screen shows. */
export type GuestView = 'landing' | 'auth';

const AUTH_HASHES = new Set(['login', 'signup', 'auth']);

/** The view a location hash asks for: the sign-in screen for login, signup and auth. */
export function viewForHash(hash: string): GuestView {
  return AUTH_HASHES.has(hash.replace(/^#/, '')) ? 'auth' : 'landing';
}

export interface FirstViewInputs {
  desktop: boolean;
  /** The boot script's intent check, when it ran; consuming it removes the intent. */
  consumeAuthIntent?: () => boolean;
  hash: string;
}

/** The guest view at start: always sign-in in the shell, else a waiting click, else the hash. */
export function firstView({ desktop, consumeAuthIntent, hash }: FirstViewInputs): GuestView {
  if (desktop) return 'auth';
  if (consumeAuthIntent?.() === true) return 'auth';
  return viewForHash(hash);
}

function pathAndQuery(location: Location): string {
  return location.pathname + location.search;
}

/** Replaces the current history entry so the address shows the sign-in route. */
export function replaceWithLoginRoute(win: Window): void {
  win.history.replaceState(win.history.state, '', `${pathAndQuery(win.location)}#login`);
}

/** Replaces the current history entry with the same address and no hash. */
export function replaceWithoutHash(win: Window): void {
  win.history.replaceState(win.history.state, '', pathAndQuery(win.location));
}
