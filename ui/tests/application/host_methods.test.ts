// The SDK requests of a worker: the native command each becomes, the methods the page answers
// itself, and what is refused while the application is being stopped.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { deferred } from "../fake_vantrel";
import { APP_ID, HostHarness, manifest, until } from "./host_harness";

let harness: HostHarness;
beforeEach(() => {
  harness = new HostHarness();
});
afterEach(() => harness.close());

const request = { path: "~/notes.txt", text: "hi" };

describe("native methods", () => {
  it.each([
    ["fs.readText", "application_fs_read_text", request, { applicationId: APP_ID, request }],
    ["fs.writeText", "application_fs_write_text", request, { applicationId: APP_ID, request }],
    ["fs.exists", "application_fs_exists", request, { applicationId: APP_ID, request }],
    ["fs.readDir", "application_fs_read_dir", request, { applicationId: APP_ID, request }],
    ["fs.mkdir", "application_fs_mkdir", request, { applicationId: APP_ID, request }],
    ["fs.rename", "application_fs_rename", request, { applicationId: APP_ID, request }],
    ["fs.removeDir", "application_fs_remove_dir", request, { applicationId: APP_ID, request }],
    ["fs.open", "application_fs_open", request, { applicationId: APP_ID, request }],
    ["fs.openInCode", "application_fs_open_in_code", request, { applicationId: APP_ID, request }],
    ["fs.codeAvailable", "application_fs_code_available", request, { applicationId: APP_ID }],
    ["fs.getLocalAppPath", "application_fs_data_local_path", request, { applicationId: APP_ID }],
    ["storage.read", "application_storage_read", { key: "k", extra: 1 }, { applicationId: APP_ID, key: "k" }],
    ["storage.write", "application_storage_write", { key: "k", value: { a: 1 } }, { applicationId: APP_ID, key: "k", value: { a: 1 } }],
    ["storage.write", "application_storage_write", { key: "k" }, { applicationId: APP_ID, key: "k", value: null }],
    ["secrets.protect", "application_secrets_protect", { key: "k", value: "v" }, { applicationId: APP_ID, key: "k", value: "v" }],
    ["secrets.reveal", "application_secrets_reveal", { key: "k", protectedValue: "p" }, { applicationId: APP_ID, key: "k", protectedValue: "p" }],
    ["secrets.revealSystem", "application_secrets_reveal_system", { key: "k" }, { applicationId: APP_ID, key: "k" }],
    ["secrets.remove", "application_secrets_remove", { key: "k" }, { applicationId: APP_ID, key: "k" }],
    ["http.request", "application_http_request", request, { applicationId: APP_ID, request }],
    ["http.probe", "application_http_probe", request, { applicationId: APP_ID, request }],
    ["dialog.open", "application_dialog_open", request, { applicationId: APP_ID, request }],
    ["shortcut.createDesktop", "application_shortcut_create_desktop", request, { applicationId: APP_ID, request }],
    ["window.exists", "application_window_exists", { windowId: "w" }, { applicationId: APP_ID, windowId: "w" }],
    ["window.close", "application_window_close", { windowId: "w" }, { applicationId: APP_ID, windowId: "w" }],
    ["window.focus", "application_window_focus", { windowId: "w" }, { applicationId: APP_ID, windowId: "w" }],
    ["tray.setItems", "application_tray_set_items", { items: [] }, { applicationId: APP_ID, request: { items: [] } }],
    ["process.run", "application_process_run", request, { applicationId: APP_ID, request }],
    ["process.write", "application_process_write", { processId: "p", data: "x" }, { applicationId: APP_ID, processId: "p", data: "x" }],
    ["process.stop", "application_process_stop", { processId: "p" }, { applicationId: APP_ID, processId: "p" }],
    ["notification.show", "application_notification_show", request, { applicationId: APP_ID, request }],
    ["os.getPlatform", "application_os_platform", request, {}],
    ["appbar.refresh", "application_manager_refresh", request, {}],
    // A spread payload cannot speak for another application.
    ["secrets.remove", "application_secrets_remove", { key: "k", applicationId: "acme.other" }, { applicationId: APP_ID, key: "k" }],
  ])("%s becomes %s", async (method, command, payload, args) => {
    harness.vantrel.reply(command, () => ({ answered: command }));
    await harness.activated();

    const response = await harness.request(method, payload);

    expect(harness.vantrel.invocations).toEqual([{ command, args }]);
    expect(response).toEqual({ type: "host-response", requestId: response.requestId, result: { answered: command } });
  });

  it("answers with the command's error text", async () => {
    harness.vantrel.reply("application_fs_read_text", () => Promise.reject("Permission denied: fs:read"));
    harness.vantrel.reply("application_fs_exists", () => Promise.reject(new Error("no such command")));
    await harness.activated();

    expect((await harness.request("fs.readText", request)).error).toBe("Permission denied: fs:read");
    expect((await harness.request("fs.exists", request)).error).toBe("no such command");
  });

  it.each(["fs.delete", "toString", "__proto__", ""])("refuses the unknown method %j", async (method) => {
    await harness.activated();
    expect((await harness.request(method, {})).error).toBe(`unsupported application method: ${method}`);
    expect(harness.vantrel.invocations).toEqual([]);
  });
});

describe("while the application is being stopped", () => {
  it.each(["window.open", "process.run", "terminal.open", "tray.setItems", "help.add", "dialog.open", "dialog.confirm"])(
    "%s is refused",
    async (method) => {
      harness.host.start();
      await harness.activated();
      await harness.stopping();

      expect((await harness.request(method, { message: "m", args: [], items: [] })).error).toBe("Application is stopping");
      expect(harness.vantrel.invocations).toEqual([]);
      expect(harness.events.onConfirmDialog).not.toHaveBeenCalled();
      expect(harness.events.onOpenTab).not.toHaveBeenCalled();
    },
  );

  it("fs.readText still reaches its native command", async () => {
    harness.vantrel.reply("application_fs_read_text", () => "text");
    await harness.activated();
    await harness.stopping();

    expect((await harness.request("fs.readText", request)).result).toBe("text");
  });
});

describe("window.open", () => {
  it("waits until the closing of windows can reach the worker", async () => {
    const gate = deferred();
    harness.vantrel.listenGate = gate.promise;
    harness.host.start();
    await harness.activated();

    harness.worker.send({ type: "host-request", requestId: "w", method: "window.open", payload: { entry: "./w.html" } });
    await until(() => harness.vantrel.calls.filter((call) => call.startsWith("listen ")).length === 3, "the subscriptions");
    expect(harness.vantrel.invoked("application_window_open")).toEqual([]);

    gate.resolve();
    await until(() => harness.vantrel.invoked("application_window_open").length > 0, "the window command");
    expect(harness.vantrel.calls.indexOf("listening application://window-closed")).toBeLessThan(
      harness.vantrel.calls.indexOf("invoke application_window_open"),
    );
    expect(harness.vantrel.invoked("application_window_open")).toEqual([
      { applicationId: APP_ID, request: { entry: "./w.html" } },
    ]);
  });

  it("is refused by a host that was never started", async () => {
    await harness.activated();
    expect((await harness.request("window.open", { entry: "./w.html" })).error).toBe("Application runtime is stopped");
  });
});

describe("dialog.confirm", () => {
  it.each([
    [{ message: "  Delete?  " }, { message: "Delete?", danger: false }],
    [
      { message: "Delete?", title: "Notes", confirmLabel: "Delete", cancelLabel: "Keep", danger: true },
      { message: "Delete?", title: "Notes", confirmLabel: "Delete", cancelLabel: "Keep", danger: true },
    ],
    [{ message: "Delete?", title: 5, confirmLabel: null, danger: "yes" }, { message: "Delete?", danger: false }],
  ])("asks the shell with %j", async (payload, asked) => {
    harness.events.onConfirmDialog.mockResolvedValueOnce(false);
    await harness.activated();

    expect((await harness.request("dialog.confirm", payload)).result).toBe(false);
    expect(harness.events.onConfirmDialog).toHaveBeenCalledWith(APP_ID, asked);
  });

  it.each([{}, { message: "   " }, { message: 3 }, null])("needs a message: %j", async (payload) => {
    await harness.activated();
    expect((await harness.request("dialog.confirm", payload)).error).toBe("dialog confirmation requires a message");
    expect(harness.events.onConfirmDialog).not.toHaveBeenCalled();
  });
});

describe("terminal.open", () => {
  it.each([
    [{ args: [] }, "Terminal", "", []],
    [{ title: "  Build  ", command: " make ", args: ["-j4"] }, "Build", "make", ["-j4"]],
    [{ title: "   ", command: 7, args: [] }, "Terminal", "", []],
  ])("opens a terminal tab for %j", async (payload, title, command, args) => {
    await harness.activated();

    const { result } = await harness.request("terminal.open", payload);

    const tabId = (result as { tabId: string }).tabId;
    expect(tabId).toMatch(/^terminal\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
    expect(harness.events.onOpenTab).toHaveBeenCalledWith(APP_ID, {
      id: tabId,
      kind: "terminal",
      title,
      terminal: { command, args },
    });
  });

  it.each([
    [{ command: "ls" }, "terminal arguments must be an array of strings"],
    [{ command: "ls", args: ["-l", 3] }, "terminal arguments must be an array of strings"],
    [{ command: "   ", args: ["-l"] }, "terminal arguments require a command"],
  ])("refuses %j", async (payload, error) => {
    await harness.activated();
    expect((await harness.request("terminal.open", payload)).error).toBe(error);
    expect(harness.events.onOpenTab).not.toHaveBeenCalled();
  });
});

function helpItem(n: number, extra: Record<string, unknown> = {}) {
  return { id: `item-${n}`, label: `Item ${n}`, command: "notes.guide", ...extra };
}

function items(from: number, count: number) {
  return Array.from({ length: count }, (_, i) => helpItem(from + i));
}

describe("help.add", () => {
  function shownItems() {
    return harness.events.onSetHelpItems.mock.lastCall?.[1] ?? [];
  }

  it("stores trimmed items with their defaults and shows them", async () => {
    await harness.activated();
    const response = await harness.request("help.add", {
      items: [
        { id: " guide ", label: " Guide ", command: " notes.guide ", group: " docs ", order: 2, enabled: false },
        { id: "about", label: "About", command: "notes.about", group: "   " },
      ],
    });

    expect(response.error).toBeUndefined();
    expect(shownItems()).toEqual([
      { id: "guide", label: "Guide", command: "notes.guide", group: "docs", order: 2, enabled: false },
      { id: "about", label: "About", command: "notes.about", group: APP_ID, order: 0, enabled: true },
    ]);
  });

  it("keeps the first of two items with one id and warns once", async () => {
    await harness.activated();
    await harness.request("help.add", { items: [helpItem(1)] });
    await harness.request("help.add", { items: [helpItem(1, { label: "Other" }), helpItem(2), helpItem(2)] });

    expect(shownItems().map((item: { id: string; label: string }) => `${item.id}:${item.label}`)).toEqual([
      "item-1:Item 1",
      "item-2:Item 2",
    ]);
    const warnings = harness.events.onLog.mock.calls.filter(([, text]) => text.includes("Warning"));
    expect(warnings).toEqual([
      [APP_ID, '[application:acme.notes] Warning: Help item "item-1" already exists; duplicate ignored.'],
      [APP_ID, '[application:acme.notes] Warning: Help item "item-2" already exists; duplicate ignored.'],
    ]);
  });

  it("refuses more than 64 items and leaves the items as they were", async () => {
    await harness.activated();
    await harness.request("help.add", { items: items(0, 60) });

    expect((await harness.request("help.add", { items: items(100, 65) })).error).toBe("Help requires at most 64 items");
    expect((await harness.request("help.add", { items: items(100, 10) })).error).toBe(
      "An application can contribute at most 64 Help items",
    );
    expect(harness.events.onSetHelpItems).toHaveBeenCalledTimes(1);
    expect(shownItems()).toHaveLength(60);

    expect((await harness.request("help.add", { items: items(100, 4) })).error).toBeUndefined();
    expect(shownItems()).toHaveLength(64);
  });

  const long = "x".repeat(129);
  it.each([
    [{ items: "guide" }, "Help requires at most 64 items"],
    [{}, "Help requires at most 64 items"],
    [{ items: [null] }, "Invalid Help item"],
    [{ items: [[]] }, "Invalid Help item"],
    [{ items: [helpItem(1, { id: "  " })] }, "Invalid Help item id"],
    [{ items: [helpItem(1, { id: long })] }, "Invalid Help item id"],
    [{ items: [helpItem(1, { id: ` ${"x".repeat(127)} ` })] }, "Invalid Help item id"],
    [{ items: [helpItem(1, { label: 5 })] }, "Invalid Help item label"],
    [{ items: [helpItem(1, { label: "a\u007fb" })] }, "Invalid Help item label"],
    [{ items: [helpItem(1, { id: "a\nb", command: "" })] }, "Invalid Help item id"],
    [{ items: [helpItem(1, { command: "\tnotes.guide" })] }, "Invalid Help item command"],
    [{ items: [helpItem(1, { command: "notes.delete" })] }, "Help command is not declared by this application: notes.delete"],
    [{ items: [helpItem(1, { group: 1 })] }, "Invalid Help group"],
    [{ items: [helpItem(1, { group: long })] }, "Invalid Help group"],
    [{ items: [helpItem(1, { group: "a\u0000" })] }, "Invalid Help group"],
    [{ items: [helpItem(1, { order: Number.POSITIVE_INFINITY })] }, "Invalid Help order"],
    [{ items: [helpItem(1, { order: "1" })] }, "Invalid Help order"],
    [{ items: [helpItem(1, { enabled: "false" })] }, "Invalid Help enabled state"],
    [{ items: [helpItem(1), helpItem(2, { order: null })] }, "Invalid Help order"],
  ])("refuses %j", async (payload, error) => {
    await harness.activated();
    expect((await harness.request("help.add", payload)).error).toBe(error);
    expect(harness.events.onSetHelpItems).not.toHaveBeenCalled();
  });

  it("accepts texts of 128 characters and a group of blanks", async () => {
    await harness.activated();
    const text = "y".repeat(128);
    expect((await harness.request("help.add", { items: [helpItem(1, { id: text, label: text, group: "  " })] })).error).toBeUndefined();
  });

  it("needs the help:contribute permission", async () => {
    await harness.activated(manifest({ permissions: [] }));
    for (const method of ["help.add", "help.remove"]) {
      expect((await harness.request(method, { items: [], ids: [] })).error).toBe("Application requires help:contribute permission");
    }
  });
});

describe("help.remove", () => {
  it("removes the items with the trimmed ids", async () => {
    await harness.activated();
    await harness.request("help.add", { items: items(1, 3) });

    expect((await harness.request("help.remove", { ids: [" item-1 ", "item-3", "unknown"] })).error).toBeUndefined();
    expect(harness.events.onSetHelpItems.mock.lastCall?.[1].map((item: { id: string }) => item.id)).toEqual(["item-2"]);
  });

  it.each([
    [{ ids: "item-1" }],
    [{}],
    [{ ids: Array.from({ length: 65 }, (_, i) => `item-${i}`) }],
    [{ ids: ["item-1", " "] }],
    [{ ids: ["x".repeat(129)] }],
    [{ ids: ["item\u001f1"] }],
    [{ ids: [1] }],
  ])("refuses %j and keeps the items", async (payload) => {
    await harness.activated();
    await harness.request("help.add", { items: items(1, 1) });

    expect((await harness.request("help.remove", payload)).error).toBe("help.remove requires at most 64 valid item IDs");
    expect(harness.events.onSetHelpItems).toHaveBeenCalledTimes(1);
  });
});
