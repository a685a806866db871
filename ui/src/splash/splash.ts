// The splash window's script: listens for the lifecycle events of the system start, then asks
// the native side to start the system. The listener is in place before the start is requested,
// so no event of the start is missed. A "failed" event puts the page in its failed state for
// good: failure colour, no progress bar, and a Close button that ends the program.
import { invoke, listen } from "../vantrel";
import { lifecycleLine, type LifecyclePayload } from "./lifecycle_line";

export const LIFECYCLE_EVENT = "system://lifecycle";

function element(doc: Document, id: string): HTMLElement {
  const found = doc.getElementById(id);
  if (!found) throw new Error(`the splash page has no #${id}`);
  return found;
}

export function showLifecycle(doc: Document, payload: LifecyclePayload | null | undefined): void {
  const event = payload ?? {};
  element(doc, "status").textContent = lifecycleLine(event);
  if (event.kind === "failed") doc.body.classList.add("failed");
}

async function closeAfterFailure(): Promise<void> {
  try {
    await invoke("close_startup_failure");
  } catch (error) {
    console.error("Failed to close after startup error", error);
  }
}

export async function startSplash(doc: Document): Promise<void> {
  const status = element(doc, "status");
  const close = element(doc, "close");
  try {
    await listen<LifecyclePayload>(LIFECYCLE_EVENT, (event) => showLifecycle(doc, event.payload));
    close.addEventListener("click", () => void closeAfterFailure());
    await invoke("start_system");
  } catch (error) {
    console.error("Splash startup failed", error);
    status.textContent = `Startup failed: ${String(error)}`;
  }
}
