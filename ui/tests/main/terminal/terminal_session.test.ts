import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { ALTERNATE_SCREEN_CLASS, TERMINAL_EVENT, TerminalSession } from "../../../src/main/terminal/terminal_session";
import { deferred, FakeVantrel, settle } from "../../fake_vantrel";
import { FakeWidget, sizedHost } from "./fake_widget";

const APP = "dev.tools";

interface Started {
  page: FakeVantrel;
  widget: FakeWidget;
  host: HTMLDivElement;
  session: TerminalSession;
  started: Promise<void>;
}

// A session whose start reply is whatever `reply` gives (by default, at once with id 7).
function startSession(reply: () => unknown = () => ({ id: 7 }), host = sizedHost()): Started {
  const page = new FakeVantrel().reply("application_terminal_start", reply).install();
  const widget = new FakeWidget();
  const session = new TerminalSession({ applicationId: APP, command: "bin/tool", args: ["-i"] }, host, widget);
  return { page, widget, host, session, started: session.start() };
}

function emit(started: Started, payload: Record<string, unknown>): void {
  started.page.emit(TERMINAL_EVENT, { applicationId: APP, terminalKey: started.session.terminalKey, ...payload });
}

const nativeCalls = (page: FakeVantrel) => page.calls.filter((call) => !call.startsWith("listen"));

afterEach(() => {
  FakeVantrel.uninstall();
  document.body.replaceChildren();
  delete document.documentElement.dataset.theme;
});

describe("start", () => {
  it("subscribes first, starts with the key and the fitted size, then sends the size again and focuses", async () => {
    const run = startSession();
    await run.started;

    expect(run.page.calls.slice(0, 3)).toEqual([
      `listen ${TERMINAL_EVENT}`,
      `listening ${TERMINAL_EVENT}`,
      "invoke application_terminal_start",
    ]);
    expect(run.page.invoked("application_terminal_start")).toEqual([
      {
        applicationId: APP,
        request: { command: "bin/tool", args: ["-i"], terminalKey: run.session.terminalKey, cols: 100, rows: 30 },
      },
    ]);
    expect(run.page.invoked("application_terminal_resize")).toEqual([{ applicationId: APP, terminalId: 7, cols: 100, rows: 30 }]);
    expect(run.widget.focused).toBe(1);
  });

  it("shows output that arrives before the start reply, in event order, and ignores other terminals", async () => {
    const reply = deferred<{ id: number }>();
    const run = startSession(() => reply.promise);
    await settle();
    // "é" and "€" split across chunks must still decode.
    const euro = Array.from(new TextEncoder().encode("é€"));
    emit(run, { kind: "data", data: [104, 105, 32, euro[0]] });
    run.page.emit(TERMINAL_EVENT, { applicationId: APP, terminalKey: "another", kind: "data", data: [120] });
    run.page.emit(TERMINAL_EVENT, { applicationId: "other.app", terminalKey: run.session.terminalKey, kind: "data", data: [120] });
    emit(run, { kind: "data", data: euro.slice(1, 3) });
    reply.resolve({ id: 3 });
    await run.started;
    emit(run, { kind: "data", data: euro.slice(3) });
    emit(run, { kind: "data" });

    expect(run.widget.chunks.every((chunk) => chunk instanceof Uint8Array)).toBe(true);
    expect(run.widget.text).toBe("hi é€");
  });

  it("a content closed while the start is pending stops the session when the reply arrives", async () => {
    const reply = deferred<{ id: number }>();
    const run = startSession(() => reply.promise);
    await settle();
    run.session.dispose();
    expect(run.widget.disposed).toBe(true);
    expect(run.page.invoked("application_terminal_stop")).toEqual([]);

    reply.resolve({ id: 9 });
    await run.started;

    expect(run.page.invoked("application_terminal_stop")).toEqual([{ applicationId: APP, terminalId: 9 }]);
    expect(run.page.invoked("application_terminal_resize")).toEqual([]);
  });

  it("a content closed before the subscription is in place never starts a session", async () => {
    const gate = deferred();
    const page = new FakeVantrel().install();
    page.listenGate = gate.promise;
    const session = new TerminalSession({ applicationId: APP, command: "", args: [] }, sizedHost(), new FakeWidget());
    const started = session.start();
    session.dispose();
    gate.resolve();
    await started;

    expect(nativeCalls(page)).toEqual([]);
    expect(page.listeners.get(TERMINAL_EVENT)).toEqual([]);
  });

  it("a session that exits before its reply is not adopted: no input, no resize, no stop", async () => {
    const reply = deferred<{ id: number }>();
    const run = startSession(() => reply.promise);
    await settle();
    emit(run, { kind: "exit", code: 2 });
    reply.resolve({ id: 4 });
    await run.started;

    run.widget.type("ls\r");
    run.session.fit();
    run.session.dispose();
    await settle();

    expect(run.widget.text).toBe("\r\n[process exited with code 2]\r\n");
    expect(nativeCalls(run.page)).toEqual(["invoke application_terminal_start"]);
  });
});

describe("input", () => {
  it("is dropped before the reply, then written as UTF-8 bytes one write after the other", async () => {
    const reply = deferred<{ id: number }>();
    const run = startSession(() => reply.promise);
    await settle();
    run.widget.type("lost");
    reply.resolve({ id: 5 });
    await run.started;

    const first = deferred();
    const written: number[][] = [];
    run.page.reply("application_terminal_write", async (args) => {
      written.push(args.data as number[]);
      if (written.length === 1) await first.promise;
      if (written.length === 2) throw new Error("could not write to terminal: broken pipe");
      return null;
    });
    run.widget.type("é");
    run.widget.type("x");
    run.widget.type("y");
    await settle();
    // The second write waits for the first.
    expect(written).toEqual([[195, 169]]);

    first.resolve();
    await settle();

    expect(written).toEqual([[195, 169], [120], [121]]);
    expect(run.page.invoked("application_terminal_write").map((args) => args.terminalId)).toEqual([5, 5, 5]);
    expect(run.widget.text).toBe("\r\n[terminal error] could not write to terminal: broken pipe\r\n");
  });

  it("after the exit line nothing is sent any more and the widget stays", async () => {
    const run = startSession();
    await run.started;
    emit(run, { kind: "exit" });
    run.widget.type("echo\r");
    await settle();

    expect(run.widget.text).toBe("\r\n[process exited with code 0]\r\n");
    expect(run.page.invoked("application_terminal_write")).toEqual([]);
    expect(run.widget.disposed).toBe(false);
  });
});

describe("failures", () => {
  it.each([
    ["the start fails", { start: "terminal key cannot be empty" }, "[terminal error] terminal key cannot be empty"],
    ["the session reports an error", { event: "pty read failed" }, "[terminal error] pty read failed"],
    ["the session reports an error without a message", { event: null }, "[terminal error] terminal process failed"],
    ["a resize fails", { resize: "could not resize terminal: EBADF" }, "[terminal error] could not resize terminal: EBADF"],
  ])("%s: the terminal shows an error line", async (_case, failure, line) => {
    const run = startSession(() => {
      if ("start" in failure) throw failure.start;
      return { id: 1 };
    });
    if ("resize" in failure) {
      run.page.reply("application_terminal_resize", () => {
        throw new Error(failure.resize);
      });
    }
    await run.started;
    if ("event" in failure) emit(run, { kind: "error", message: failure.event });
    await settle();

    expect(run.widget.text).toBe(`\r\n${line}\r\n`);
  });

  it("a failed stop at clean-up shows nothing, and nothing is written after it", async () => {
    const run = startSession();
    await run.started;
    run.page.reply("application_terminal_stop", () => {
      throw new Error("could not stop terminal");
    });
    run.session.dispose();
    emit(run, { kind: "data", data: [65] });
    await settle();

    expect(run.page.invoked("application_terminal_stop")).toEqual([{ applicationId: APP, terminalId: 7 }]);
    expect(run.widget.chunks).toEqual([]);
    expect(run.page.listeners.get(TERMINAL_EVENT)).toEqual([]);
  });
});

describe("size, screen and colours", () => {
  it("a hidden host is not fitted; a refit once shown sends the new size", async () => {
    let width = 0;
    const host = sizedHost();
    Object.defineProperty(host, "clientWidth", { get: () => width });
    const run = startSession(undefined, host);
    await run.started;
    expect(run.widget.fits).toBe(0);
    expect(run.page.invoked("application_terminal_resize")).toEqual([]);

    width = 640;
    run.widget.fitSize = { cols: 72, rows: 20 };
    run.session.fit();

    expect(run.page.invoked("application_terminal_resize")).toEqual([{ applicationId: APP, terminalId: 7, cols: 72, rows: 20 }]);
  });

  it("the alternate screen marks the host until it ends or the content goes away", async () => {
    const run = startSession();
    await run.started;
    run.widget.switchScreen(true);
    expect(run.host.classList.contains(ALTERNATE_SCREEN_CLASS)).toBe(true);
    run.widget.switchScreen(false);
    expect(run.host.classList.contains(ALTERNATE_SCREEN_CLASS)).toBe(false);

    run.widget.switchScreen(true);
    run.session.dispose();
    expect(run.host.classList.contains(ALTERNATE_SCREEN_CLASS)).toBe(false);
  });

  describe("with the shell's colour tokens", () => {
    beforeAll(() => {
      const tokens = document.createElement("style");
      const here = dirname(fileURLToPath(import.meta.url));
      tokens.textContent = readFileSync(resolve(here, "../../../src/theme/tokens.css"), "utf8");
      document.head.appendChild(tokens);
    });

    it("a theme change recolours the running terminal without restarting it", async () => {
      document.documentElement.dataset.theme = "dark";
      const run = startSession();
      await run.started;

      document.documentElement.dataset.theme = "light";
      await settle();

      expect(run.widget.palettes.map(({ background, foreground }) => [background, foreground])).toEqual([["#fff", "#24292f"]]);
      expect(run.page.invoked("application_terminal_start")).toHaveLength(1);

      run.session.dispose();
      document.documentElement.dataset.theme = "dark";
      await settle();
      expect(run.widget.palettes).toHaveLength(1);
    });
  });
});
