import { Sparkles, TrendingUp } from 'lucide-react';
import { BoardDialog } from '../../board/dialogs/BoardDialog';
import { StarDisplay } from '../../board/dialogs/StarDisplay';
import type { AnalysisState, AnalysisTask, AnalysisTemplateTask, WeekAnalysis } from './types';

export interface WeekAnalysisModalProps {
  state: AnalysisState;
  onClose: () => void;
  /** Offered only in the error state. */
  onRetry?: () => void;
}

/** The Service's reading of the week: summary, best day and a reusable template. */
export function WeekAnalysisModal({ state, onClose, onRetry }: WeekAnalysisModalProps) {
  return (
    <BoardDialog
      titleId="week-analysis-title"
      title="AI analysis of your week"
      subtitle="Patterns, your best day and a reusable template"
      icon={<Sparkles size={18} aria-hidden="true" />}
      className="week-analysis-modal"
      onClose={onClose}
    >
      {state.kind === 'loading' && (
        <div className="week-analysis__loading">
          <span className="week-analysis__spinner" aria-hidden="true" />
          <p>Analyzing your week … finding patterns across your best days.</p>
        </div>
      )}
      {state.kind === 'error' && (
        <div className="week-analysis__error">
          <p className="week-analysis__error-text">Could not load the analysis: {state.message}</p>
          {onRetry && (
            <button
              type="button"
              className="dialog-button dialog-button--primary"
              onClick={onRetry}
            >
              Try again
            </button>
          )}
        </div>
      )}
      {state.kind === 'ready' && <AnalysisReady analysis={state.data} onClose={onClose} />}
    </BoardDialog>
  );
}

function NumberedTasks({ tasks }: { tasks: (AnalysisTask | AnalysisTemplateTask)[] }) {
  return (
    <ol className="analysis-steps">
      {tasks.map((task, index) => (
        <li key={index} className="analysis-step">
          <span className="analysis-step__badge">{index + 1}</span>
          <span className="analysis-step__text">
            <span className="analysis-step__title">{task.title}</span>
            {'suggestedTime' in task && task.suggestedTime && (
              <span className="analysis-step__time">{task.suggestedTime}</span>
            )}
          </span>
        </li>
      ))}
    </ol>
  );
}

function AnalysisReady({ analysis, onClose }: { analysis: WeekAnalysis; onClose: () => void }) {
  const { bestDay, template } = analysis;
  return (
    <div className="analysis-report">
      <p className="analysis-summary">{analysis.summary}</p>
      <section className="analysis-best-day">
        <div className="analysis-best-day__head">
          <span className="analysis-icon" aria-hidden="true">
            <TrendingUp size={14} />
          </span>
          <h3 className="analysis-best-day__title">Best day — {bestDay.dayLabel}</h3>
        </div>
        <div className="analysis-best-day__line">
          <span className="analysis-pill">
            Completion <strong>{Math.round(bestDay.completionRate * 100)}%</strong>
          </span>
          <StarDisplay rating={bestDay.rating} />
        </div>
        <p className="analysis-why">{bestDay.why}</p>
        <NumberedTasks tasks={bestDay.taskSequence} />
      </section>
      <section className="analysis-template">
        <div className="analysis-best-day__head">
          <span className="analysis-icon" aria-hidden="true">
            <Sparkles size={14} />
          </span>
          <h3 className="analysis-best-day__title">Template: {template.name}</h3>
        </div>
        <NumberedTasks tasks={template.orderedTasks} />
      </section>
      <div className="dialog-actions">
        <button type="button" className="dialog-button" onClick={onClose}>
          Close
        </button>
      </div>
    </div>
  );
}
