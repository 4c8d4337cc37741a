import type { WeekState, WeekTemplate } from './types';

/** The Service copy of the planner: the body's `state` of `PUT /api/state`. */
export interface PlannerPayload {
  planner: WeekState;
  templates: WeekTemplate[];
}

/** What the week store needs from the Service; the API client implements it. */
export interface WeekSyncApi {
  /** `PUT /api/state` with `{ state: payload }`; rejects on failure. */
  putState(payload: PlannerPayload): Promise<void>;
  /**
   * Keep-alive `PUT /api/state` with the stored token, for a page that is
   * going away: not awaited, failures ignored, nothing sent without a token.
   */
  putStateKeepAlive(payload: PlannerPayload): void;
}
