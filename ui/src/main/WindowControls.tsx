// Minimise, maximise or restore, and close, acting on the window that holds the page. Outside
// the application shell there is no window to act on and the buttons do nothing. Failures only
// reach the console: the buttons stay usable.
import { useEffect, useMemo, useState } from "react";
import { currentWindow, type CurrentWindow } from "../vantrel";
import { Glyph } from "./Glyph";
import "./WindowControls.css";

const readFailed = (error: unknown) => console.error("Could not read the window state", error);

function act(action: () => Promise<void>): void {
  action().catch((error: unknown) => console.error("Window action failed", error));
}

// Whether the window is maximised (read at start and after every resize) and resizable (read
// at start).
function useWindowState(win: CurrentWindow | undefined) {
  const [resizable, setResizable] = useState(true);
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (!win) return;
    let stopped = false;
    win.isResizable().then((value) => !stopped && setResizable(value), readFailed);
    const readMaximized = () => {
      win.isMaximized().then((value) => !stopped && setMaximized(value), readFailed);
    };
    readMaximized();
    window.addEventListener("resize", readMaximized);
    return () => {
      stopped = true;
      window.removeEventListener("resize", readMaximized);
    };
  }, [win]);

  return { resizable, maximized };
}

export function WindowControls() {
  const win = useMemo(() => currentWindow(), []);
  const { resizable, maximized } = useWindowState(win);
  const control = (action: (w: CurrentWindow) => Promise<void>) => () => {
    if (win) act(() => action(win));
  };

  return (
    <div className="window-controls">
      <button
        type="button"
        className="window-controls__button"
        aria-label="Minimize window"
        title="Minimize"
        onClick={control((w) => w.minimize())}
      >
        <Glyph name="chrome-minimize" size={16} />
      </button>
      <button
        type="button"
        className="window-controls__button"
        aria-label={maximized ? "Restore window" : "Maximize window"}
        title={maximized ? "Restore" : "Maximize"}
        disabled={!resizable}
        onClick={control((w) => w.toggleMaximize())}
      >
        <Glyph name={maximized ? "chrome-restore" : "chrome-maximize"} size={16} />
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
  );
}

// Starts dragging the window, for presses on a title bar's background.
export function startWindowDrag(): void {
  const win = currentWindow();
  if (win) act(() => win.startDragging());
}
