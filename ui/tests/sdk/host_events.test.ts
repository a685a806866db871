// The modules that listen to host events: process handles, tray selections, closed windows.
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as process from "../../src/sdk/process";
import { dispatchHostEvent } from "../../src/sdk/runtime";
import * as tray from "../../src/sdk/tray";
import * as window from "../../src/sdk/window";
import { answerWith, failureOf, resetFakeHost, sent } from "./fake_host";

function processEvent(processId: number, kind: string, fields: Record<string, unknown> = {}) {
  dispatchHostEvent("process", { type: "process-event", processId, kind, data: undefined, code: undefined, message: "", ...fields });
}

async function runProcess(id: number, detached = false): Promise<process.ProcessHandle> {
  answerWith(() => ({ id, detached }));
  const handle = await process.run({ file: "bin/tool", detached });
  sent.length = 0;
  return handle;
}

describe("process handles", () => {
  beforeEach(resetFakeHost);

  it("sends the run request with its defaults and gives a frozen handle", async () => {
    answerWith(() => ({ id: 3, detached: false }));
    const handle = await process.run({ file: " bin/tool", env: { A: "1" }, detached: "yes" });
    expect(sent).toEqual([{ method: "process.run", payload: { file: " bin/tool", args: [], env: { A: "1" }, detached: false } }]);
    expect([handle.id, handle.detached, Object.isFrozen(handle), Object.isFrozen(handle.stdin)]).toEqual([3, false, true, true]);
  });

  it("writes text and bytes to stdin and stops the process", async () => {
    const handle = await runProcess(4);
    await handle.stdin.write("é");
    await handle.stdin.write(new Uint8Array([1, 2]));
    await handle.stop();
    expect(sent).toEqual([
      { method: "process.write", payload: { processId: 4, data: [195, 169] } },
      { method: "process.write", payload: { processId: 4, data: [1, 2] } },
      { method: "process.stop", payload: { processId: 4 } },
    ]);
    const refused = await failureOf(() => handle.stdin.write([1]));
    expect(refused.way).toBe("rejects");
    expect(refused.error).toEqual(new TypeError("process stdin accepts a string or Uint8Array"));
  });

  it("refuses every stream, lifecycle and stop operation of a detached process", async () => {
    const handle = await runProcess(5, true);
    const refusals = [
      [() => handle.stdin.write("x"), "rejects", "detached processes do not expose stdin"],
      [() => handle.stdout.onData(() => {}), "throws", "detached processes do not expose stdout"],
      [() => handle.stderr.onData(() => {}), "throws", "detached processes do not expose stderr"],
      [() => handle.onExit(() => {}), "throws", "detached processes do not expose lifecycle events"],
      [() => handle.stop(), "rejects", "detached processes are not owned by Vantrel"],
    ] as const;
    for (const [call, way, message] of refusals) {
      const failure = await failureOf(call);
      expect([failure.way, (failure.error as Error).message]).toEqual([way, message]);
    }
    expect(sent).toEqual([]);
  });

  it("routes output to the listeners of its own process and stream", async () => {
    const first = await runProcess(10);
    const second = await runProcess(11);
    const stdout = vi.fn();
    const stderr = vi.fn();
    const other = vi.fn();
    first.stdout.onData(stdout);
    const unsubscribe = first.stderr.onData(stderr);
    second.stdout.onData(other);

    processEvent(10, "stdout", { data: [104, 105] });
    processEvent(10, "stderr", {});
    unsubscribe();
    processEvent(10, "stderr", { data: [1] });
    processEvent(10, "started");
    processEvent(99, "stdout", { data: [1] });

    expect(stdout).toHaveBeenCalledExactlyOnceWith(new Uint8Array([104, 105]));
    expect(stdout.mock.calls[0][0]).toBeInstanceOf(Uint8Array);
    expect(stderr).toHaveBeenCalledExactlyOnceWith(new Uint8Array([]));
    expect(other).not.toHaveBeenCalled();
    expect(() => first.onExit("not a function")).toThrow(new TypeError("process listener must be a function"));
  });

  it("reports the exit code once and then forgets the process", async () => {
    const handle = await runProcess(20);
    const exits = vi.fn();
    const output = vi.fn();
    handle.onExit(exits);
    handle.stdout.onData(output);

    processEvent(20, "exit", { code: 3 });
    processEvent(20, "exit", { code: 4 });
    processEvent(20, "stdout", { data: [1] });

    expect(exits).toHaveBeenCalledExactlyOnceWith(3);
    expect(output).not.toHaveBeenCalled();

    const unknownCode = await runProcess(21);
    const codes = vi.fn();
    unknownCode.onExit(codes);
    processEvent(21, "exit");
    expect(codes).toHaveBeenCalledExactlyOnceWith(null);
  });
});

describe("tray and window events", () => {
  it("gives every select listener the frozen item id until it is removed", () => {
    const first = vi.fn();
    const second = vi.fn();
    const removeFirst = tray.onSelect(first);
    tray.onSelect(second);

    dispatchHostEvent("tray", { type: "tray-event", itemId: "sync" });
    removeFirst();
    dispatchHostEvent("tray", { type: "tray-event", itemId: "quit" });

    expect(first.mock.calls).toEqual([[{ itemId: "sync" }]]);
    expect(second.mock.calls).toEqual([[{ itemId: "sync" }], [{ itemId: "quit" }]]);
    expect(Object.isFrozen(second.mock.calls[0][0])).toBe(true);
  });

  it("passes closed windows to onClosed listeners", () => {
    const closed = vi.fn();
    const unsubscribe = window.onClosed(closed);
    dispatchHostEvent("window-closed", { windowId: "application-1" });
    unsubscribe();
    dispatchHostEvent("window-closed", { windowId: "application-2" });
    expect(closed.mock.calls).toEqual([[{ windowId: "application-1" }]]);
  });
});
