// The main window's shell: title bar, workbench (application bar and center) and status bar.
import { useEffect, useState } from "react";
import { ApplicationHost } from "../application/application_host";
import { ProductMark } from "./ProductMark";
import { WelcomeView } from "./WelcomeView";
import { useMainReady } from "./main_ready";

export const INITIAL_STATUS = "Loading applications…";

export function MainShell() {
  const [status] = useState(INITIAL_STATUS);

  useEffect(() => {
    const host = new ApplicationHost();
    host.start();
    return () => host.dispose();
  }, []);
  useMainReady();

  return (
    <div className="shell">
      <header className="app-bar">
        <span className="app-bar__brand">
          <ProductMark size={20} label="Vantrel" />
        </span>
      </header>
      <div className="shell__workbench">
        <nav className="application-bar" aria-label="Applications">
          <div className="application-bar__containers" />
          <button type="button" className="application-bar__button" title="Settings" aria-label="Settings">
            <span className="codicon codicon-settings-gear" aria-hidden="true" />
          </button>
        </nav>
        <main className="center">
          <div className="tab-bar" role="tablist">
            <div className="tab tab--active" role="tab" aria-selected="true">
              Welcome
            </div>
          </div>
          <div className="tab-content">
            <WelcomeView />
          </div>
        </main>
      </div>
      <footer className="status-bar">
        <span className="status-bar__text">{status}</span>
      </footer>
    </div>
  );
}
