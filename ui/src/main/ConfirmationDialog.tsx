// The oldest queued confirmation, over everything. The cancel button takes the focus when an
// entry shows; Escape anywhere answers it with no. Title and message are outside text.
import { useEffect, useRef } from "react";
import type { QueuedConfirmation } from "./shell_state";
import "./ConfirmationDialog.css";

interface Props {
  entry: QueuedConfirmation;
  onAnswer(id: string, answer: boolean): void;
}

export function ConfirmationDialog({ entry, onAnswer }: Props) {
  const { id, request } = entry;
  const cancel = useRef<HTMLButtonElement>(null);
  // The latest answer operation, so that a re-render of the shell neither moves the focus nor
  // renews the key listener.
  const answer = useRef(onAnswer);
  answer.current = onAnswer;

  useEffect(() => {
    cancel.current?.focus();
    const escape = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      answer.current(id, false);
    };
    window.addEventListener("keydown", escape);
    return () => window.removeEventListener("keydown", escape);
  }, [id]);

  const titleId = `system-dialog-title-${id}`;
  const messageId = `system-dialog-message-${id}`;
  return (
    <div className="system-dialog">
      <div className="system-dialog__box" role="alertdialog" aria-modal="true" aria-labelledby={titleId} aria-describedby={messageId}>
        <h2 id={titleId} className="system-dialog__title">
          {request.title || "Confirm action"}
        </h2>
        <p id={messageId} className="system-dialog__message">
          {request.message}
        </p>
        <div className="system-dialog__buttons">
          <button ref={cancel} type="button" className="system-dialog__cancel" onClick={() => onAnswer(id, false)}>
            {request.cancelLabel || "Cancel"}
          </button>
          <button
            type="button"
            className={`system-dialog__confirm${request.danger ? " system-dialog__confirm--danger" : ""}`}
            onClick={() => onAnswer(id, true)}
          >
            {request.confirmLabel || "Confirm"}
          </button>
        </div>
      </div>
    </div>
  );
}
