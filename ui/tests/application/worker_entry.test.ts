// The worker script wires its global scope to the message handler: the host's messages reach
// it, and its answers go back through the scope's postMessage.
import { expect, it, vi } from "vitest";

it("answers the host through its own scope", async () => {
  const scope = Object.assign(new EventTarget(), { postMessage: vi.fn() });
  vi.stubGlobal("self", scope);
  await import("../../src/application/ApplicationWorker");

  scope.dispatchEvent(new MessageEvent("message", { data: { type: "command-execute", command: "demo.none" } }));
  await vi.waitFor(
    () => expect(scope.postMessage).toHaveBeenCalledWith({ type: "log", level: "error", message: "command is not registered: demo.none" }),
    { timeout: 60000 },
  );
  vi.unstubAllGlobals();
});
