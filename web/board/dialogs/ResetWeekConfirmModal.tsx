import { BookmarkPlus, LoaderCircle, Sparkles, TrendingUp, WandSparkles } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { AnalysisTemplateTask, WeekAnalysis } from '../../ai/analysis/types';
import { BoardDialog } from './BoardDialog';
import { initialTemplateName, TEMPLATE_SAVED_CLOSE_MS, type ResetPhase } from './resetPhase';
import { StarDisplay } from './StarDisplay';

export interface ResetWeekConfirmModalProps {
  phase: ResetPhase;
  onCancel: () => void;
  onClose: () => void;
  onConfirm: () => void;
  onSaveTemplate: (name: string, orderedTasks: AnalysisTemplateTask[]) => void;
}

const HEADERS: Record<ResetPhase['kind'], { icon: ReactNode; title: string; subtitle: string }> = {
  confirm: {
    icon: <WandSparkles size={18} aria-hidden="true" />,
    title: 'Reset the week?',
    subtitle: 'All progress is wiped — but we run an AI analysis first',
  },
  analyzing: {
    icon: <LoaderCircle size={18} aria-hidden="true" className="reset-modal__spinner" />,
    title: 'Analyzing your week…',
    subtitle: 'We extract the patterns before we clear the slate',
  },
  analysis: {
    icon: <TrendingUp size={18} aria-hidden="true" />,
    title: 'Your week — AI report',
    subtitle: 'The pattern behind your best day — save it as a template',
  },
  fresh: {
    icon: <Sparkles size={18} aria-hidden="true" />,
    title: 'Fresh week — go get it!',
    subtitle: 'The week is reset and ready for a clean start',
  },
};

/** Closes the week: confirm, analyse and wipe, then the report or a fresh start. */
export function ResetWeekConfirmModal({
  phase,
  onCancel,
  onClose,
  onConfirm,
  onSaveTemplate,
}: ResetWeekConfirmModalProps) {
  const header = HEADERS[phase.kind];
  // While the store analyses and wipes, the dialog cannot be left.
  const closable = phase.kind !== 'analyzing';
  return (
    <BoardDialog
      titleId="reset-modal-title"
      title={header.title}
      subtitle={header.subtitle}
      icon={header.icon}
      className="reset-modal"
      onClose={closable ? (phase.kind === 'confirm' ? onCancel : onClose) : undefined}
    >
      {phase.kind === 'confirm' && (
        <>
          <p className="reset-modal__text">
            We run a final AI analysis on the week&apos;s patterns, save it as a template if you
            want — then start over with fresh cards.
          </p>
          <div className="dialog-actions">
            <button type="button" className="dialog-button" onClick={onCancel}>
              Cancel
            </button>
            <button type="button" className="dialog-button dialog-button--pill" onClick={onConfirm}>
              <Sparkles size={16} aria-hidden="true" />
              Reset and see the weekly analysis
            </button>
          </div>
        </>
      )}
      {phase.kind === 'analyzing' && (
        <div className="reset-modal__analyzing">
          <div className="reset-modal__bar" role="progressbar" aria-label="Analyzing">
            <span className="reset-modal__bar-fill" />
          </div>
          <p className="dialog-hint">Cross-checking your best days and building a template …</p>
        </div>
      )}
      {phase.kind === 'analysis' && (
        <AnalysisReport analysis={phase.data} onClose={onClose} onSaveTemplate={onSaveTemplate} />
      )}
      {phase.kind === 'fresh' && (
        <>
          <p className="reset-modal__text">
            A fresh week is ahead. Once you complete a few days, the AI can surface the pattern
            again and suggest a template.
          </p>
          <div className="dialog-actions">
            <button
              type="button"
              className="dialog-button dialog-button--primary"
              onClick={onClose}
            >
              Close
            </button>
          </div>
        </>
      )}
    </BoardDialog>
  );
}

interface AnalysisReportProps {
  analysis: WeekAnalysis;
  onClose: () => void;
  onSaveTemplate: (name: string, orderedTasks: AnalysisTemplateTask[]) => void;
}

function AnalysisReport({ analysis, onClose, onSaveTemplate }: AnalysisReportProps) {
  const [name, setName] = useState(() => initialTemplateName(analysis));
  const [saved, setSaved] = useState(false);
  const { bestDay } = analysis;
  // The timer must not restart when the board redraws with a new handler.
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });

  useEffect(() => {
    if (!saved) return undefined;
    const timer = setTimeout(() => closeRef.current(), TEMPLATE_SAVED_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  function save() {
    if (saved) return;
    onSaveTemplate(name, analysis.template.orderedTasks);
    setSaved(true);
  }

  return (
    <div className="analysis-report">
      <p className="analysis-summary">{analysis.summary}</p>
      <section className="analysis-best-day">
        <div className="analysis-best-day__head">
          <h3 className="analysis-best-day__title">Best day — {bestDay.dayLabel}</h3>
          <span className="analysis-pill">{Math.round(bestDay.completionRate * 100)}%</span>
          <StarDisplay rating={bestDay.rating} />
        </div>
        <p className="analysis-why">{bestDay.why}</p>
        <ol className="analysis-steps">
          {bestDay.taskSequence.map((task, index) => (
            <li key={index} className="analysis-step">
              <span className="analysis-step__badge">{index + 1}</span>
              <span className="analysis-step__title">{task.title}</span>
            </li>
          ))}
        </ol>
      </section>
      <section className="reset-modal__save">
        <label className="dialog-field">
          <span className="dialog-field__label">Template name</span>
          <input
            className="dialog-field__input"
            type="text"
            value={name}
            maxLength={48}
            disabled={saved}
            onChange={(event) => setName(event.target.value)}
          />
        </label>
        {saved ? (
          <p className="reset-modal__saved" role="status">
            ✓ Template saved
          </p>
        ) : (
          <button
            type="button"
            className="dialog-button dialog-button--primary dialog-button--wide"
            onClick={save}
          >
            <BookmarkPlus size={16} aria-hidden="true" />
            Save this day&apos;s structure as a template
          </button>
        )}
        <div className="dialog-actions">
          <button
            type="button"
            className="dialog-button dialog-button--small"
            disabled={saved}
            onClick={onClose}
          >
            Close
          </button>
        </div>
      </section>
    </div>
  );
}
