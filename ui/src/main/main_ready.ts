// Reports to the native side, once, that the main shell has rendered. The main window is created
// hidden, where animation frames never fire, so the report goes out from an effect after the first
// render. Outside the shell there is no one to report to.
import { useEffect, useRef } from "react";
import { insideShell, invoke } from "../vantrel";

export function useMainReady(): void {
  const reported = useRef(false);
  useEffect(() => {
    if (reported.current || !insideShell()) return;
    reported.current = true;
    invoke("main_ready").catch((error: unknown) => {
      console.error("Failed to report main window readiness", error);
    });
  }, []);
}
