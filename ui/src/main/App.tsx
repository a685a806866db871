import { useMemo } from "react";
import { currentWebviewLabel } from "../vantrel";
import { ApplicationFrame } from "./ApplicationFrame";
import { MainShell } from "./MainShell";
import { pageMode } from "./page_mode";

export function App() {
  const mode = useMemo(() => pageMode(currentWebviewLabel()), []);
  return mode === "frame" ? <ApplicationFrame /> : <MainShell />;
}
