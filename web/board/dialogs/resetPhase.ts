import type { WeekAnalysis } from '../../ai/analysis/types';

/** Where the week reset dialog stands; no phase means it is closed. */
export type ResetPhase =
  | { kind: 'confirm' }
  | { kind: 'analyzing' }
  | { kind: 'analysis'; data: WeekAnalysis }
  | { kind: 'fresh' };

/** The dialog closes by itself this long after a template was saved. */
export const TEMPLATE_SAVED_CLOSE_MS = 1500;

export const DEFAULT_TEMPLATE_NAME = 'My best-day template';

export function initialTemplateName(analysis: WeekAnalysis): string {
  return analysis.template.name.trim() === ''
    ? DEFAULT_TEMPLATE_NAME
    : analysis.template.name.slice(0, 48);
}
