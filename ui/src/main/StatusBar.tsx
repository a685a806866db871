// The status text, the number of package issues, the Console button and the theme button.
import type { Theme } from "../theme/theme";
import { Glyph } from "./Glyph";
import "./StatusBar.css";

interface Props {
  status: string;
  issues: number;
  panelVisible: boolean;
  theme: Theme;
  onTogglePanel(): void;
  onToggleTheme(): void;
}

export function StatusBar({ status, issues, panelVisible, theme, onTogglePanel, onToggleTheme }: Props) {
  const switchTo = `Switch to ${theme === "dark" ? "light" : "dark"} theme`;
  return (
    <footer className="status-bar">
      <span className="status-bar__dot" aria-hidden="true" />
      <span className="status-bar__text">{status}</span>
      {issues > 0 && <span className="status-bar__issues">{`${issues} package issue(s)`}</span>}
      <span className="status-bar__spacer" />
      <button
        type="button"
        className={`status-bar__button${panelVisible ? " status-bar__button--pressed" : ""}`}
        aria-pressed={panelVisible}
        onClick={onTogglePanel}
      >
        <Glyph name="output" size={14} />
        Console
      </button>
      <button type="button" className="status-bar__button" aria-label={switchTo} title={switchTo} onClick={onToggleTheme}>
        <Glyph name="color-mode" size={14} />
      </button>
    </footer>
  );
}
