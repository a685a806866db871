// What an application tab shows: a terminal for a terminal tab, else its view in a frame when it
// names one, else an empty area. A view's page loads when its tab is first shown and then keeps
// running in the background: applications may open many tabs at once, and each page costs the
// main page a document, its scripts and a connection. Every opening makes its tab the active
// one, so a tab counts as shown only once it is still active after the page's pending work (the
// next task), and its page loads only in a drawing that has it active: when that task runs, the
// store may already hold the next openings, drawn after it. So the tabs that applications open
// one after another at start-up do not load until shown.
import { lazy, Suspense, useEffect, useState } from "react";
import type { ApplicationTab } from "./shell_state";
import { ViewFrame, type ConnectView } from "./ViewFrame";

// The terminal emulator is loaded with the first terminal tab, not with the page.
const TerminalTab = lazy(() => import("./terminal/TerminalTab").then((module) => ({ default: module.TerminalTab })));

interface Props {
  tab: ApplicationTab;
  active: boolean;
  connect: ConnectView;
}

function frameState(tab: ApplicationTab): Record<string, unknown> {
  const state = typeof tab.state === "object" && tab.state !== null ? (tab.state as Record<string, unknown>) : {};
  return { ...state, tabId: tab.id };
}

export function ApplicationTabContent({ tab, active, connect }: Props) {
  const terminal = tab.kind === "terminal" && tab.terminal !== undefined;
  const view = !terminal && tab.entry !== undefined && tab.viewId !== undefined;
  const [shown, setShown] = useState(false);
  const [loadPage, setLoadPage] = useState(false);
  if (shown && active && !loadPage) setLoadPage(true);
  useEffect(() => {
    if (!active || shown) return;
    const timer = setTimeout(() => setShown(true));
    return () => clearTimeout(timer);
  }, [active, shown]);
  return (
    <div className="tab-content tab-content--application" hidden={!active}>
      {terminal && (
        <Suspense fallback={null}>
          <TerminalTab applicationId={tab.applicationId} terminal={tab.terminal!} active={active} />
        </Suspense>
      )}
      {view && (
        <ViewFrame
          applicationId={tab.applicationId}
          viewId={tab.viewId!}
          entry={tab.entry!}
          title={tab.title ?? ""}
          state={frameState(tab)}
          connect={connect}
          loadPage={loadPage}
        />
      )}
    </div>
  );
}
