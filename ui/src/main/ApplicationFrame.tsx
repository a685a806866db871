// The title bar of an application window (the main bundle loaded into "frame-application-*"):
// the product mark, the window's title and the controls of its own window. It follows the
// shared theme and its own window's focus. Failures only reach the console: the bar has nowhere
// else to show them.
import { useEffect, useState } from "react";
import { currentWindow } from "../vantrel";
import { useShellTheme, useWindowFocus } from "../theme/use_theme";
import { ProductMark } from "./ProductMark";
import { TitleBar } from "./TitleBar";
import "./ApplicationFrame.css";

// "Vantrel" until the window tells its own title.
function useWindowTitle(): string {
  const [title, setTitle] = useState("Vantrel");
  useEffect(() => {
    let stopped = false;
    currentWindow()
      ?.title()
      .then(
        (value) => !stopped && setTitle(value),
        (error: unknown) => console.error("Could not read the window title", error),
      );
    return () => {
      stopped = true;
    };
  }, []);
  return title;
}

export function ApplicationFrame() {
  useShellTheme();
  useWindowFocus();
  const title = useWindowTitle();

  return (
    <div className="application-window-frame">
      <TitleBar className="app-bar app-bar--window">
        <span className="app-bar__brand">
          <ProductMark size={20} label="Vantrel" />
        </span>
        <span className="app-bar__window-title">{title}</span>
      </TitleBar>
    </div>
  );
}
