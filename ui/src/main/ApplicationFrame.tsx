// The title bar of an application window (the main bundle loaded into "frame-application-*"):
// the window's title, a drag region, and the minimize, maximize and close controls of its own
// window. It follows the shared theme and its own window's focus. Failures only reach the
// console: the bar has nowhere else to show them.
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { currentWindow, type CurrentWindow } from "../vantrel";
import { useShellTheme, useWindowFocus } from "../theme/use_theme";
import { Glyph } from "./Glyph";
import { ProductMark } from "./ProductMark";

// Parts of the bar that take presses themselves; a press anywhere else drags the window.
const NOT_DRAGGING = "button, .app-bar__brand, .app-bar__window-title";

function act(action: () => Promise<void>): void {
  action().catch((error: unknown) => console.error("Window action failed", error));
}

function useWindowState(win: CurrentWindow | undefined) {
  const [title, setTitle] = useState("Vantrel");
  const [resizable, setResizable] = useState(true);
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (!win) return;
    let stopped = false;
    win.title().then(
      (value) => !stopped && setTitle(value),
      (error: unknown) => console.error("Could not read the window title", error),
    );
    win.isResizable().then(
      (value) => !stopped && setResizable(value),
      (error: unknown) => console.error("Could not read the window state", error),
    );
    const readMaximized = () =>
      win.isMaximized().then(
        (value) => !stopped && setMaximized(value),
        (error: unknown) => console.error("Could not read the window state", error),
      );
    void readMaximized();
    window.addEventListener("resize", readMaximized);
    return () => {
      stopped = true;
      window.removeEventListener("resize", readMaximized);
    };
  }, [win]);

  return { title, resizable, maximized };
}

export function ApplicationFrame() {
  useShellTheme();
  useWindowFocus();
  const win = useMemo(() => currentWindow(), []);
  const { title, resizable, maximized } = useWindowState(win);

  const drag = (event: MouseEvent) => {
    if (!win || event.button !== 0 || (event.target as Element).closest(NOT_DRAGGING)) return;
    act(() => win.startDragging());
  };
  const control = (action: (w: CurrentWindow) => Promise<void>) => () => win && act(() => action(win));

  return (
    <div className="application-window-frame">
      <header className="app-bar app-bar--window" onMouseDown={drag}>
        <div className="app-bar__drag-region" />
        <span className="app-bar__brand">
          <ProductMark size={18} label="Vantrel" />
        </span>
        <span className="app-bar__window-title">{title}</span>
        <span className="app-bar__spacer" />
        <div className="window-controls">
          <button
            type="button"
            className="window-controls__button"
            aria-label="Minimize window"
            title="Minimize"
            onClick={control((w) => w.minimize())}
          >
            <Glyph name="window-minimize" size={16} />
          </button>
          <button
            type="button"
            className="window-controls__button"
            aria-label={maximized ? "Restore window" : "Maximize window"}
            title={maximized ? "Restore" : "Maximize"}
            disabled={!resizable}
            onClick={control((w) => w.toggleMaximize())}
          >
            <Glyph name={maximized ? "window-restore" : "window-maximize"} size={16} />
          </button>
          <button
            type="button"
            className="window-controls__button window-controls__button--close"
            aria-label="Close window"
            title="Close"
            onClick={control((w) => w.close())}
          >
            <Glyph name="close" size={16} />
          </button>
        </div>
      </header>
    </div>
  );
}
