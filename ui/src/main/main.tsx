import "@vscode/codicons/dist/codicon.css";
import "../theme/tokens.css";
import "../theme/base.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { applyTheme, applyWindowFocus, storedTheme } from "../theme/theme";
import { App } from "./App";

const root = document.documentElement;
applyTheme(root, localStorage, storedTheme(localStorage));
applyWindowFocus(root, document.hasFocus());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
