import "@vscode/codicons/dist/codicon.css";
import "../theme/tokens.css";
import "../theme/base.css";

import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { applyTheme, applyWindowFocus, storedTheme } from "../theme/theme";
import { App } from "./App";

const root = document.documentElement;
applyTheme(root, localStorage, storedTheme(localStorage));
applyWindowFocus(root, document.hasFocus());

// The first render, its effects included, runs within this script: the shell's start (and its
// readiness report) goes out at once instead of after the tasks queued behind a scheduled render.
const reactRoot = createRoot(document.getElementById("root")!);
flushSync(() =>
  reactRoot.render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
