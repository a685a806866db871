// The oldest queued confirmation, over everything. Escape anywhere answers it with no.
import { useEffect, useRef } from "react";
import type { QueuedConfirmation } from "./shell_state";

interface Props {
  entry: QueuedConfirmation;
  onAnswer(id: string, answer: boolean): void;
}

export function ConfirmationDialog({ entry, onAnswer }: Props) {
  const { id, request } = entry;
  const cancel = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    cancel.current?.focus();
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") onAnswer(id, false);
    };
    window.addEventListener("keydown", escape);
    return () => window.removeEventListener("keydown", escape);
  }, [id, onAnswer]);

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
