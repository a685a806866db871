// The SDK runtime: one request handler per worker, and host events by name. Each test loads a
// fresh instance of the module.
import { beforeEach, describe, expect, it, vi } from "vitest";

type Runtime = typeof import("../../src/sdk/runtime");
let runtime: Runtime;

beforeEach(async () => {
  vi.resetModules();
  runtime = await import("../../src/sdk/runtime");
});

describe("runtime requests", () => {
  it("refuses requests before a handler is installed, also from the area modules", async () => {
    expect(() => runtime.request("fs.readText", { path: "a" })).toThrow(new Error("Vantrel SDK runtime is not initialized"));
    const fs = await import("../../src/sdk/fs");
    expect(() => fs.readText("a")).toThrow("Vantrel SDK runtime is not initialized");
    await expect(fs.readJson("a")).rejects.toThrow("Vantrel SDK runtime is not initialized");
  });

  it("accepts the same handler again and refuses a different one", async () => {
    const handler = vi.fn(async () => "reply");
    runtime.initializeRuntime(handler);
    runtime.initializeRuntime(handler);
    expect(() => runtime.initializeRuntime(async () => null)).toThrow(new Error("Vantrel SDK runtime is already initialized"));

    await expect(runtime.request("os.getPlatform")).resolves.toBe("reply");
    expect(handler).toHaveBeenCalledExactlyOnceWith("os.getPlatform", undefined);
  });
});

describe("host events", () => {
  it("calls the listeners of the name in order, each once, until removed", () => {
    const calls: string[] = [];
    const first = (payload: unknown) => calls.push(`first ${payload}`);
    const removeFirst = runtime.subscribeHostEvent("tray", first);
    runtime.subscribeHostEvent("tray", first);
    runtime.subscribeHostEvent("tray", (payload) => calls.push(`second ${payload}`));
    runtime.subscribeHostEvent("process", () => calls.push("other"));

    runtime.dispatchHostEvent("tray", 1);
    removeFirst();
    runtime.dispatchHostEvent("tray", 2);
    runtime.dispatchHostEvent("window-closed", 3);

    expect(calls).toEqual(["first 1", "second 1", "second 2"]);
  });
});
