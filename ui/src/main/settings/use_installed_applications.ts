// The applications part of the Settings view: the installed packages, kept current while the
// view exists, the search text, and the uninstall of one package at a time after the user's
// confirmation. Replies that arrive after the view has gone away are dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ConfirmRequest } from "../../application/host_types";
import { failureText } from "../../application/worker/log_text";
import { invoke, listen } from "../../vantrel";
import type { InstalledApplication } from "./settings_types";

export const PACKAGES_CHANGED = "application-manager://changed";

// Asks the user through the shell's confirmation queue, on behalf of an application.
export type Confirm = (applicationId: string, request: ConfirmRequest) => Promise<boolean>;

export interface InstalledApplications {
  applications: InstalledApplication[];
  busy: boolean;
  error: string;
  query: string;
  setQuery(query: string): void;
  uninstall(application: InstalledApplication): Promise<void>;
}

export function uninstallRequest(application: InstalledApplication): ConfirmRequest {
  return {
    title: "Uninstall application",
    message: `Uninstall ${application.name}? Its open tabs, windows and managed processes will close. Saved application data will be kept.`,
    confirmLabel: "Uninstall",
    cancelLabel: "Cancel",
    danger: true,
  };
}

const listInstalled = () => invoke<InstalledApplication[]>("application_manager_list");

export function useInstalledApplications(confirm: Confirm): InstalledApplications {
  const [applications, setApplications] = useState<InstalledApplication[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [query, setQuery] = useState("");
  const alive = useRef(true);
  // Set at once, so that a second click before the next render is ignored too.
  const uninstalling = useRef(false);

  const load = useCallback(() => {
    listInstalled().then(
      (list) => {
        if (alive.current) setApplications(Array.isArray(list) ? list : []);
      },
      (failure: unknown) => {
        if (alive.current) setError(failureText(failure));
      },
    );
  }, []);

  useEffect(() => {
    alive.current = true;
    load();
    let unlisten: (() => void) | null = null;
    listen(PACKAGES_CHANGED, () => {
      if (alive.current) load();
    }).then(
      (stop) => {
        if (alive.current) unlisten = stop;
        else stop();
      },
      (failure: unknown) => console.error(`Could not listen for ${PACKAGES_CHANGED}`, failure),
    );
    return () => {
      alive.current = false;
      unlisten?.();
    };
  }, [load]);

  const uninstall = async (application: InstalledApplication): Promise<void> => {
    if (uninstalling.current) return;
    uninstalling.current = true;
    setBusy(true);
    setError("");
    try {
      if (!(await confirm(application.id, uninstallRequest(application)))) return;
      await invoke("application_manager_remove", { folder: application.folder });
      const list = await listInstalled();
      if (alive.current) setApplications(Array.isArray(list) ? list : []);
    } catch (failure) {
      if (alive.current) setError(failureText(failure));
    } finally {
      uninstalling.current = false;
      if (alive.current) setBusy(false);
    }
  };

  return { applications, busy, error, query, setQuery, uninstall };
}
