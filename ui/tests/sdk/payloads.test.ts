// What each area function sends, and what it makes of the reply.
import { beforeEach, describe, expect, it } from "vitest";
import * as appbar from "../../src/sdk/appbar";
import * as dialog from "../../src/sdk/dialog";
import * as fs from "../../src/sdk/fs";
import * as help from "../../src/sdk/help";
import * as notification from "../../src/sdk/notification";
import * as os from "../../src/sdk/os";
import * as secrets from "../../src/sdk/secrets";
import * as shortcut from "../../src/sdk/shortcut";
import * as terminal from "../../src/sdk/terminal";
import * as tray from "../../src/sdk/tray";
import * as window from "../../src/sdk/window";
import { answerWith, resetFakeHost, sent } from "./fake_host";

type Case = [label: string, call: () => unknown, method: string, payload: unknown];

const cases: Case[] = [
  ["fs.getLocalAppPath", () => fs.getLocalAppPath(), "fs.getLocalAppPath", undefined],
  ["fs path with a leading blank", () => fs.readText(" notes.txt"), "fs.readText", { path: " notes.txt" }],
  ["fs.readJson", () => fs.readJson("a.json"), "fs.readText", { path: "a.json" }],
  ["fs.writeText converts", () => fs.writeText("a", 12), "fs.writeText", { path: "a", contents: "12" }],
  ["fs.writeJson", () => fs.writeJson("a", { b: [1] }), "fs.writeText", { path: "a", contents: '{\n  "b": [\n    1\n  ]\n}\n' }],
  ["fs.exists", () => fs.exists("a"), "fs.exists", { path: "a" }],
  ["fs.readDir", () => fs.readDir("."), "fs.readDir", { path: "." }],
  ["fs.mkdir", () => fs.mkdir("d"), "fs.mkdir", { path: "d" }],
  ["fs.rename", () => fs.rename("a", "b"), "fs.rename", { from: "a", to: "b" }],
  ["fs.removeDir", () => fs.removeDir("d"), "fs.removeDir", { path: "d" }],
  ["fs.open", () => fs.open("a"), "fs.open", { path: "a" }],
  ["fs.codeAvailable", () => fs.codeAvailable(), "fs.codeAvailable", undefined],
  ["fs.openInCode", () => fs.openInCode("a"), "fs.openInCode", { path: "a" }],
  ["os.getPlatform", () => os.getPlatform(), "os.getPlatform", undefined],
  ["appbar.refresh", () => appbar.refresh(), "appbar.refresh", undefined],
  [
    "dialog.confirm trims and drops blanks",
    () => dialog.confirm({ title: " T ", message: " M ", confirmLabel: " ", cancelLabel: 3, danger: "yes" }),
    "dialog.confirm",
    { title: "T", message: "M", danger: false },
  ],
  ["dialog.confirm danger", () => dialog.confirm({ message: "M", danger: true }), "dialog.confirm", { message: "M", danger: true }],
  ["dialog.pickFile defaults", () => dialog.pickFile(), "dialog.open", { mode: "openFile", filters: [] }],
  [
    "dialog.saveFile trims",
    () =>
      dialog.saveFile({ title: " Save ", directory: " /tmp ", fileName: " a.txt ", filters: [{ name: " Text ", extensions: [" txt "] }] }),
    "dialog.open",
    { mode: "saveFile", title: "Save", directory: "/tmp", fileName: "a.txt", filters: [{ name: "Text", extensions: ["txt"] }] },
  ],
  ["dialog.pickFiles", () => dialog.pickFiles({}), "dialog.open", { mode: "openFiles", filters: [] }],
  ["dialog.pickFolder", () => dialog.pickFolder({}), "dialog.open", { mode: "openFolder", filters: [] }],
  ["dialog.pickFolders", () => dialog.pickFolders({}), "dialog.open", { mode: "openFolders", filters: [] }],
  [
    "window.open defaults",
    () => window.open({ entry: " page.html ", title: " " }),
    "window.open",
    { entry: "page.html", resizable: true, maximized: false, frame: "vantrel" },
  ],
  [
    "window.open options",
    () => window.open({ entry: "p", title: " W ", width: 800, height: 600, resizable: false, maximized: true, frame: "native" }),
    "window.open",
    { entry: "p", title: "W", width: 800, height: 600, resizable: false, maximized: true, frame: "native" },
  ],
  ["window.close", () => window.close(" application-1 "), "window.close", { windowId: "application-1" }],
  ["window.focus", () => window.focus("w"), "window.focus", { windowId: "w" }],
  ["window.exists", () => window.exists("w"), "window.exists", { windowId: "w" }],
  ["secrets.protect", () => secrets.protect(" k ", 5), "secrets.protect", { key: "k", value: "5" }],
  ["secrets.reveal", () => secrets.reveal("k", null), "secrets.reveal", { key: "k", protectedValue: "null" }],
  ["secrets.revealSystem", () => secrets.revealSystem("k"), "secrets.revealSystem", { key: "k" }],
  ["secrets.remove", () => secrets.remove("k"), "secrets.remove", { key: "k" }],
  [
    "shortcut.createDesktop",
    () => shortcut.createDesktop({ title: " T ", file: " bin/x ", args: [1, "a"] }),
    "shortcut.createDesktop",
    { title: "T", file: "bin/x", args: ["1", "a"] },
  ],
  ["shortcut without args", () => shortcut.createDesktop({ title: "T", file: "f" }), "shortcut.createDesktop", { title: "T", file: "f", args: [] }],
  ["terminal.open defaults", () => terminal.open(), "terminal.open", { title: "Terminal", command: "", args: [] }],
  [
    "terminal.open trims",
    () => terminal.open({ title: " Logs ", command: " tail ", args: ["-f"] }),
    "terminal.open",
    { title: "Logs", command: "tail", args: ["-f"] },
  ],
  [
    "tray.setItems",
    () => tray.setItems([{ id: " a ", label: " A ", enabled: 0, status: "progress" }, { id: "b", label: "B", enabled: false }]),
    "tray.setItems",
    { items: [{ id: " a ", label: " A ", enabled: true, status: "progress" }, { id: "b", label: "B", enabled: false }] },
  ],
  ["help.add", () => help.add([{ id: "x" }]), "help.add", { items: [{ id: "x" }] }],
  ["help.remove", () => help.remove(["x"]), "help.remove", { ids: ["x"] }],
  ["notification text", () => notification.show(" hi "), "notification.show", { body: "hi" }],
  ["notification options", () => notification.show({ title: " T ", body: " B " }), "notification.show", { title: "T", body: "B" }],
];

describe("area functions send one request", () => {
  beforeEach(resetFakeHost);

  it.each(cases)("%s", async (_label, call, method, payload) => {
    answerWith((name) => (name === "fs.readText" ? "{}" : null));
    await call();
    expect(sent).toHaveLength(1);
    expect(sent[0].method).toBe(method);
    expect(sent[0].payload).toEqual(payload);
  });
});

describe("area functions turn replies into results", () => {
  beforeEach(resetFakeHost);

  it("readJson parses the text and rejects what is not JSON", async () => {
    answerWith(() => '{"a": 1}');
    await expect(fs.readJson("a.json")).resolves.toEqual({ a: 1 });
    answerWith(() => "{");
    await expect(fs.readJson("a.json")).rejects.toThrow(SyntaxError);
  });

  it.each([
    ["pickFile", () => dialog.pickFile(), ["/a", "/b"], "/a"],
    ["pickFile cancelled", () => dialog.pickFile(), null, null],
    ["saveFile", () => dialog.saveFile(), ["/s"], "/s"],
    ["pickFolder empty", () => dialog.pickFolder(), [], null],
    ["pickFiles", () => dialog.pickFiles(), ["/a", "/b"], ["/a", "/b"]],
    ["pickFolders cancelled", () => dialog.pickFolders(), null, null],
  ] as const)("%s", async (_label, call, reply, result) => {
    answerWith(() => reply);
    await expect(call()).resolves.toEqual(result);
  });

  it("tray.setItems resolves with nothing whatever the reply", async () => {
    answerWith(() => ({ ignored: true }));
    await expect(tray.setItems([])).resolves.toBeUndefined();
  });

  it("a refusal of the host rejects the call with its text", async () => {
    answerWith(() => Promise.reject(new Error("Application requires fs:readWrite permission")));
    await expect(fs.readText("a")).rejects.toThrow("Application requires fs:readWrite permission");
  });
});

describe("area objects", () => {
  it.each([
    ["fs", fs.fs, Object.keys(fs).filter((name) => name !== "fs")],
    ["window", window.window, ["open", "close", "focus", "exists", "onClosed"]],
    ["dialog", dialog.dialog, ["confirm", "pickFile", "pickFiles", "pickFolder", "pickFolders", "saveFile"]],
    ["secrets", secrets.secrets, ["protect", "reveal", "revealSystem", "remove"]],
  ])("%s holds the module's functions, frozen", (_label, area, names) => {
    expect(Object.isFrozen(area)).toBe(true);
    expect(Object.keys(area).sort()).toEqual([...names].sort());
    expect(window.applicationWindow).toBe(window.window);
  });
});
