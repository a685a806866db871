// A drop-down menu: a trigger button and, while open, a list of items drawn at the end of the
// document. Minimal version: opens and closes with the trigger and runs an item's action.
import { useState, type ReactNode } from "react";
import { createPortal } from "react-dom";

export interface DropdownMenuItem {
  id: string;
  label: string;
  group: string;
  selected?: boolean;
  enabled?: boolean;
  action: () => void;
}

interface Props {
  label: string;
  items: DropdownMenuItem[];
  trigger?: ReactNode;
  triggerClassName?: string;
  triggerSelected?: boolean;
  placement?: "below" | "right";
}

export function DropdownMenu({ label, items, trigger, triggerClassName, placement = "below" }: Props) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className={triggerClassName}
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((current) => !current)}
      >
        {trigger ?? label}
      </button>
      {open &&
        createPortal(
          <div className={`menu-dropdown menu-dropdown--${placement}`} role="menu" aria-label={label}>
            {items.map((item) => (
              <button
                key={item.id}
                type="button"
                tabIndex={-1}
                role={item.selected === undefined ? "menuitem" : "menuitemradio"}
                aria-checked={item.selected}
                disabled={item.enabled === false}
                onClick={() => {
                  setOpen(false);
                  item.action();
                }}
              >
                {item.label}
              </button>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}
