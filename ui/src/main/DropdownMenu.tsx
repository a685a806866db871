// A button that opens a menu of items, used by the Help menu and the application bar. The open
// menu is drawn at the end of the document, over everything, and placed by `menuPosition`.
// Items are grouped: a separator stands wherever the group changes. The keyboard works as in
// native menus: arrows, Home, End, type-ahead, Escape and Tab.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { Glyph } from "./Glyph";
import { firstFocus, isTypeAhead, lastFocus, stepFocus, typeAheadFocus } from "./menu_navigation";
import { menuPosition, type MenuPlacement, type MenuPosition } from "./menu_position";
import "./DropdownMenu.css";

export interface DropdownMenuItem {
  id: string;
  label: string;
  group: string;
  // Present for radio items: whether this one is chosen.
  selected?: boolean;
  // False disables the item.
  enabled?: boolean;
  action: () => void;
}

interface Props {
  label: string;
  items: DropdownMenuItem[];
  // The trigger's content; the label by default.
  trigger?: ReactNode;
  // Classes for the trigger; when triggerSelected, each also gets its "--selected" modifier.
  triggerClassName?: string;
  triggerSelected?: boolean;
  placement?: MenuPlacement;
}

function triggerClasses(className: string | undefined, selected: boolean): string {
  const own = className?.split(/\s+/).filter(Boolean) ?? [];
  const classes = ["menu-dropdown__trigger", ...own];
  if (selected) classes.push(...classes.map((name) => `${name}--selected`));
  return classes.join(" ");
}

export function DropdownMenu({ label, items, trigger, triggerClassName, triggerSelected = false, placement = "below" }: Props) {
  // Where the open menu stands; null while it is closed.
  const [position, setPosition] = useState<MenuPosition | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const open = position !== null;

  const close = useCallback((refocusTrigger: boolean) => {
    setPosition(null);
    if (refocusTrigger) triggerRef.current?.focus();
  }, []);

  const openMenu = () => {
    const rect = triggerRef.current!.getBoundingClientRect();
    setPosition(menuPosition(placement, rect, window.innerWidth, window.innerHeight, items.length));
  };

  const buttons = () => Array.from(menuRef.current?.querySelectorAll<HTMLButtonElement>(".menu-dropdown__item") ?? []);
  const focusItem = (index: number) => {
    if (index >= 0) buttons()[index]?.focus();
  };

  // The first enabled item takes the focus when the menu opens; the list itself when none is.
  useLayoutEffect(() => {
    if (!open) return;
    const first = firstFocus(items);
    if (first >= 0) focusItem(first);
    else menuRef.current?.focus();
    // Only on opening: later changes of the items leave the focus where it is.
  }, [open]);

  // A press elsewhere (seen before any other handler), a window that loses the focus, and a
  // resized window close the menu.
  useEffect(() => {
    if (!open) return;
    const pressed = (event: Event) => {
      const target = event.target as Node | null;
      if (!target || menuRef.current?.contains(target) || triggerRef.current?.contains(target)) return;
      close(false);
    };
    const dismiss = () => close(false);
    window.addEventListener("pointerdown", pressed, true);
    window.addEventListener("blur", dismiss);
    window.addEventListener("resize", dismiss);
    return () => {
      window.removeEventListener("pointerdown", pressed, true);
      window.removeEventListener("blur", dismiss);
      window.removeEventListener("resize", dismiss);
    };
  }, [open, close]);

  const onTriggerKey = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (!open) openMenu();
    } else if (event.key === "Escape" && open) {
      event.preventDefault();
      close(false);
    }
  };

  const onMenuKey = (event: KeyboardEvent) => {
    const current = buttons().indexOf(document.activeElement as HTMLButtonElement);
    let next: number;
    switch (event.key) {
      case "Escape":
      case "Tab":
        event.preventDefault();
        event.stopPropagation();
        close(true);
        return;
      case "ArrowDown":
        next = stepFocus(items, current, 1);
        break;
      case "ArrowUp":
        next = stepFocus(items, current, -1);
        break;
      case "Home":
        next = firstFocus(items);
        break;
      case "End":
        next = lastFocus(items);
        break;
      default:
        if (!isTypeAhead(event)) return;
        next = typeAheadFocus(items, current, event.key);
        // A character that no item begins with keeps its usual meaning (Space presses the item).
        if (next < 0) return;
    }
    event.preventDefault();
    focusItem(next);
  };

  // The focus moving to anything but the menu and its trigger closes the menu.
  const onMenuBlur = (event: FocusEvent) => {
    const next = event.relatedTarget as Node | null;
    if (next && !menuRef.current?.contains(next) && next !== triggerRef.current) close(false);
  };

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        className={triggerClasses(triggerClassName, triggerSelected)}
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => (open ? close(false) : openMenu())}
        onKeyDown={onTriggerKey}
      >
        {trigger ?? label}
      </button>
      {position &&
        createPortal(
          <div
            ref={menuRef}
            id={menuId}
            className="menu-dropdown"
            role="menu"
            aria-label={label}
            tabIndex={-1}
            style={{ left: position.left, top: position.top, width: position.width, maxHeight: position.maxHeight }}
            onKeyDown={onMenuKey}
            onBlur={onMenuBlur}
          >
            {items.map((item, index) => (
              <MenuEntry
                key={item.id}
                item={item}
                separated={index > 0 && items[index - 1].group !== item.group}
                onChoose={() => {
                  close(true);
                  item.action();
                }}
              />
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}

function MenuEntry({ item, separated, onChoose }: { item: DropdownMenuItem; separated: boolean; onChoose(): void }) {
  const enabled = item.enabled !== false;
  const radio = item.selected !== undefined;
  return (
    <>
      {separated && <div className="menu-dropdown__separator" role="separator" />}
      <button
        type="button"
        className="menu-dropdown__item"
        role={radio ? "menuitemradio" : "menuitem"}
        aria-checked={radio ? item.selected : undefined}
        tabIndex={-1}
        disabled={!enabled}
        onMouseMove={(event) => {
          if (enabled && document.activeElement !== event.currentTarget) event.currentTarget.focus();
        }}
        onClick={onChoose}
      >
        {radio && <span className="menu-dropdown__check">{item.selected && <Glyph name="check" size={14} />}</span>}
        <span className="menu-dropdown__label">{item.label}</span>
      </button>
    </>
  );
}
