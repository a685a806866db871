// Starting and stopping application runtimes: activation, its failures and their clean-up,
// deactivation and disposal.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { deferred, settle } from "../fake_vantrel";
import { APP_ID, HostHarness, manifest, until } from "./host_harness";

let harness: HostHarness;
beforeEach(() => {
  harness = new HostHarness();
});
afterEach(() => harness.close());

function clearedContributions() {
  return {
    help: harness.events.onSetHelpItems.mock.calls.filter(([, items]) => items.length === 0).length,
    tray: harness.vantrel.invoked("application_tray_set_items"),
    windows: harness.vantrel.invoked("application_window_close_all"),
  };
}

describe("activation", () => {
  it("starts one module worker and tells it what to run", async () => {
    const worker = await harness.activated(manifest({ main: ".\\lib\\main file.js" }));

    expect(harness.workers).toHaveLength(1);
    expect(worker.options).toEqual({ type: "module", name: "vantrel:acme.notes" });
    expect(String(worker.url)).toBe("vantrel-ui://acme.notes/sdk/application-worker.js");
    expect(worker.postedOfType("activate")).toEqual([
      {
        type: "activate",
        application: { id: APP_ID, name: "Notes", publisher: "Acme", version: "2.3.0" },
        platform: { version: "1.0.4" },
        mainUrl: "vantrel-ui://acme.notes/acme.notes/lib/main%20file.js",
      },
    ]);
    expect(harness.events.onLog).toHaveBeenCalledWith(APP_ID, "[application:acme.notes] activated");
  });

  it("joins an activation that is already running", async () => {
    const first = harness.host.activate(manifest());
    const second = harness.host.activate(manifest());
    expect(second).toBe(first);

    await until(() => harness.worker.postedOfType("activate").length > 0, "the activate message");
    harness.worker.send({ type: "activated" });
    await Promise.all([first, second]);
    await harness.host.activate(manifest());

    expect(harness.workers).toHaveLength(1);
    expect(harness.worker.postedOfType("activate")).toHaveLength(1);
  });

  it("refuses an application that is being stopped until discovery resumes", async () => {
    const worker = await harness.activated();
    const { deactivation } = await harness.stopping();
    worker.send({ type: "deactivated" });
    await deactivation;

    await expect(harness.host.activate(manifest())).rejects.toThrow(/^Application is stopping$/);
    expect(harness.workers).toHaveLength(1);

    harness.host.resumeDiscovery();
    await harness.activated();
    expect(harness.workers).toHaveLength(2);
  });

  it("reports a worker that cannot be created and keeps no runtime", async () => {
    harness.workerFailure = new Error("module workers are not allowed");

    await expect(harness.host.activate(manifest())).rejects.toBe(harness.workerFailure);
    expect(harness.events.onError).toHaveBeenCalledWith(
      APP_ID,
      "[application:acme.notes] module workers are not allowed",
    );
    expect(() => harness.host.executeCommand(APP_ID, "notes.guide")).toThrow(
      "application runtime is not available: acme.notes",
    );

    harness.workerFailure = undefined;
    await harness.activated();
  });

  describe.each([
    ["an activation error with a stack", { type: "activation-error", message: "bad", stack: "Error: bad\n  at main.js:1" }, "Error: bad\n  at main.js:1"],
    ["an activation error without a stack", { type: "activation-error", message: "main.js must export an activate(context) function" }, "main.js must export an activate(context) function"],
    // WebKit's stack holds only the frames: the message leads, the stack follows.
    [
      "an activation error whose stack lacks its message",
      { type: "activation-error", message: "main.js must export an activate(context) function", stack: "activate@vantrel-ui://localhost/acme.notes/main.js:3:9" },
      "main.js must export an activate(context) function\nactivate@vantrel-ui://localhost/acme.notes/main.js:3:9",
    ],
    ["a worker error", "syntax error in main.js", "syntax error in main.js"],
    ["a worker error without a message", "", "application Worker failed"],
    ["an unreadable message", null, "application Worker sent an unreadable message"],
  ] as const)("failure by %s", (_, failure, reason) => {
    const text = `[application:acme.notes] ${reason}`;
    const failWith = () => {
      if (failure === null) harness.worker.sendUnreadable();
      else if (typeof failure === "string") harness.worker.fail(failure);
      else harness.worker.send({ ...failure });
    };

    it("fails the activation, stops the runtime and clears what the application showed", async () => {
      const activation = harness.host.activate(manifest());
      const worker = harness.worker;
      await until(() => worker.postedOfType("activate").length > 0, "the activate message");
      failWith();

      await expect(activation).rejects.toThrow(text);
      expect(harness.events.onError).toHaveBeenCalledWith(APP_ID, text);
      expect(worker.terminated).toBe(true);
      const cleared = clearedContributions();
      expect(cleared.help).toBeGreaterThan(0);
      expect(cleared.tray).toContainEqual({ applicationId: APP_ID, request: { items: [] } });
      expect(cleared.windows).toContainEqual({ applicationId: APP_ID });

      await harness.activated();
      expect(harness.workers).toHaveLength(2);
    });

    it("after activation stops the runtime but leaves its Help items, tray and windows", async () => {
      const worker = await harness.activated();
      failWith();

      expect(harness.events.onError).toHaveBeenCalledWith(APP_ID, text);
      expect(worker.terminated).toBe(true);
      expect(() => harness.host.executeCommand(APP_ID, "notes.guide")).toThrow(
        "application runtime is not available: acme.notes",
      );
      expect(clearedContributions()).toEqual({ help: 0, tray: [], windows: [] });
    });
  });

  it("ignores failures of the clean-up commands", async () => {
    harness.vantrel.reply("application_tray_set_items", () => Promise.reject("no tray"));
    harness.vantrel.reply("application_window_close_all", () => Promise.reject("no windows"));
    const activation = harness.host.activate(manifest());
    await until(() => harness.worker.postedOfType("activate").length > 0, "the activate message");
    harness.worker.send({ type: "activation-error", message: "bad" });

    await expect(activation).rejects.toThrow("[application:acme.notes] bad");
    await until(() => harness.vantrel.invoked("application_window_close_all").length > 0, "the clean-up");
  });

  it("never posts activate to a worker that was stopped while the version was asked", async () => {
    const activation = harness.host.activate(manifest());
    const worker = harness.worker;
    harness.host.dispose();

    await expect(activation).rejects.toThrow("Application runtime disposed");
    expect(worker.postedOfType("activate")).toEqual([]);
    expect(worker.terminated).toBe(true);
  });

  it("ignores what a stopped worker still sends", async () => {
    const worker = await harness.activated();
    worker.fail("crashed");
    worker.send({ type: "tab-open", tab: { id: "late" } });
    worker.send({ type: "log", level: "error", message: "late" });

    expect(harness.events.onOpenTab).not.toHaveBeenCalled();
    expect(harness.events.onError).toHaveBeenCalledTimes(1);
  });
});

describe("deactivation", () => {
  it("waits for the worker's deactivation, reports its error and stops the runtime", async () => {
    const worker = await harness.activated();
    let done = false;
    const deactivation = (await harness.stopping()).deactivation.then(() => {
      done = true;
    });
    await settle();
    expect(done).toBe(false);

    worker.send({ type: "deactivated", error: "Error: could not save" });
    await deactivation;

    expect(harness.events.onError).toHaveBeenCalledWith(APP_ID, "[application:acme.notes] Error: could not save");
    expect(worker.terminated).toBe(true);
    expect(harness.events.onSetHelpItems).toHaveBeenLastCalledWith(APP_ID, []);
    // Tray items and windows are the package manager's to clear after the hand-shake.
    expect(clearedContributions()).toMatchObject({ tray: [], windows: [] });
  });

  it("asks the worker only once the activation has succeeded", async () => {
    const activation = harness.host.activate(manifest());
    const worker = harness.worker;
    await until(() => worker.postedOfType("activate").length > 0, "the activate message");
    const deactivation = harness.host.deactivate(APP_ID);
    await settle();
    expect(worker.postedOfType("deactivate")).toEqual([]);

    worker.send({ type: "activated" });
    await activation;
    await until(() => worker.postedOfType("deactivate").length > 0, "the deactivate message");
    worker.send({ type: "deactivated" });
    await deactivation;
  });

  it("finishes at once for an activation that fails", async () => {
    const activation = harness.host.activate(manifest());
    await until(() => harness.worker.postedOfType("activate").length > 0, "the activate message");
    const deactivation = harness.host.deactivate(APP_ID);
    harness.worker.send({ type: "activation-error", message: "bad" });

    await expect(activation).rejects.toThrow("bad");
    await deactivation;
    expect(harness.worker.postedOfType("deactivate")).toEqual([]);
  });

  it("completes only after the application's pending resource requests", async () => {
    const reply = deferred<unknown>();
    harness.vantrel.reply("application_process_run", () => reply.promise);
    const worker = await harness.activated();
    worker.send({ type: "host-request", requestId: "r1", method: "process.run", payload: { command: "ls" } });
    await until(() => harness.vantrel.invoked("application_process_run").length > 0, "the process command");

    let done = false;
    const deactivation = (await harness.stopping()).deactivation.then(() => {
      done = true;
    });
    worker.send({ type: "deactivated" });
    await until(() => worker.terminated, "the runtime to stop");
    await settle();
    expect(done).toBe(false);

    reply.reject("spawn failed");
    await deactivation;
  });

  it("of an application without runtime only clears its Help items", async () => {
    await harness.host.deactivate("acme.other");
    expect(harness.events.onSetHelpItems).toHaveBeenCalledWith("acme.other", []);
  });
});

describe("disposal", () => {
  it("drops the event subscriptions and stops every runtime after clearing what it showed", async () => {
    harness.host.start();
    const notes = await harness.activated();
    const other = await harness.activated(manifest({ id: "acme.other" }));
    await until(() => harness.vantrel.listeners.size === 3, "the subscriptions");

    harness.host.dispose();

    expect(notes.terminated && other.terminated).toBe(true);
    for (const applicationId of [APP_ID, "acme.other"]) {
      expect(harness.events.onSetHelpItems).toHaveBeenCalledWith(applicationId, []);
      expect(harness.vantrel.invoked("application_tray_set_items")).toContainEqual({
        applicationId,
        request: { items: [] },
      });
      expect(harness.vantrel.invoked("application_window_close_all")).toContainEqual({ applicationId });
    }
    await until(
      () => [...harness.vantrel.listeners.values()].every((handlers) => handlers.length === 0),
      "the unsubscriptions",
    );
  });
});
