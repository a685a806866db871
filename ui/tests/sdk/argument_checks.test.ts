// Every area module refuses bad arguments with its own text, before it sends anything, and
// its async functions reject where the others throw.
import { beforeEach, describe, expect, it } from "vitest";
import * as dialog from "../../src/sdk/dialog";
import * as fs from "../../src/sdk/fs";
import * as help from "../../src/sdk/help";
import * as http from "../../src/sdk/http";
import * as notification from "../../src/sdk/notification";
import * as process from "../../src/sdk/process";
import * as secrets from "../../src/sdk/secrets";
import * as shortcut from "../../src/sdk/shortcut";
import * as terminal from "../../src/sdk/terminal";
import * as tray from "../../src/sdk/tray";
import * as window from "../../src/sdk/window";
import { failureOf, resetFakeHost, sent } from "./fake_host";

type Case = [label: string, call: () => unknown, way: "throws" | "rejects", type: ErrorConstructor, message: string];

const T = TypeError as ErrorConstructor;
const R = RangeError as ErrorConstructor;

const cases: Case[] = [
  ["fs blank path", () => fs.readText("   "), "throws", T, "fs path must be a non-empty string"],
  ["fs path not a string", () => fs.exists(7), "throws", T, "fs path must be a non-empty string"],
  ["fs readJson", () => fs.readJson(""), "rejects", T, "fs path must be a non-empty string"],
  ["fs rename target", () => fs.rename("a", " "), "throws", T, "fs path must be a non-empty string"],
  ["fs writeJson", () => fs.writeJson(undefined, {}), "throws", T, "fs path must be a non-empty string"],
  ["http send URL", () => http.send(" "), "rejects", T, "HTTP URL must be a non-empty string"],
  ["http get URL", () => http.get(undefined), "rejects", T, "HTTP URL must be a non-empty string"],
  ["http timeout 0", () => http.send("http://127.0.0.1/", { timeout: 0 }), "rejects", R, "HTTP timeout must be between 1 and 120000 ms"],
  ["http timeout 120001", () => http.post("http://127.0.0.1/", "x", { timeout: 120001 }), "rejects", R, "HTTP timeout must be between 1 and 120000 ms"],
  ["http timeout fraction", () => http.send("http://127.0.0.1/", { timeout: 1.5 }), "rejects", R, "HTTP timeout must be between 1 and 120000 ms"],
  ["http probe URL", () => http.probe(""), "throws", T, "HTTP URL must be a non-empty string"],
  ["http probe timeout", () => http.probe("http://127.0.0.1/", { timeout: 0 }), "throws", R, "HTTP timeout must be between 1 and 120000 ms"],
  ["confirm options", () => dialog.confirm("sure?"), "throws", T, "dialog.confirm options must be an object"],
  ["confirm message", () => dialog.confirm({ message: " " }), "throws", T, "dialog.confirm requires a message"],
  ["picker array options", () => dialog.pickFile([]), "throws", T, "dialog options must be an object"],
  ["picker null options", () => dialog.saveFile(null), "throws", T, "dialog options must be an object"],
  ["picker filters", () => dialog.pickFiles({ filters: {} }), "throws", T, "dialog filters must be an array"],
  ["picker filter name", () => dialog.pickFolder({ filters: [{ extensions: [] }] }), "throws", T, "each dialog filter requires a name and an array of extensions"],
  ["picker filter extensions", () => dialog.pickFolders({ filters: [{ name: "x", extensions: [1] }] }), "throws", T, "each dialog filter requires a name and an array of extensions"],
  ["window.open array", () => window.open([]), "throws", T, "window.open options must be an object"],
  ["window.open entry", () => window.open({ entry: "  " }), "throws", T, "window.open requires an entry"],
  ["window.open frame", () => window.open({ entry: "a.html", frame: "none" }), "throws", T, "window frame must be vantrel or native"],
  ["window.open width", () => window.open({ entry: "a.html", width: Infinity }), "throws", T, "window width must be a finite number"],
  ["window.open height", () => window.open({ entry: "a.html", height: "600" }), "throws", T, "window height must be a finite number"],
  ["window.close id", () => window.close(" "), "throws", T, "window id must be a non-empty string"],
  ["window.exists id", () => window.exists(1), "throws", T, "window id must be a non-empty string"],
  ["window.onClosed", () => window.onClosed("x"), "throws", T, "window.onClosed requires a function"],
  ["process options", () => process.run(null), "rejects", T, "process.run options must be an object"],
  ["process file", () => process.run({ file: " " }), "rejects", T, "process.run requires a file"],
  ["process args", () => process.run({ file: "bin/x", args: ["a", 1] }), "rejects", T, "process.run args must be an array of strings"],
  ["process env array", () => process.run({ file: "bin/x", env: [] }), "rejects", T, "process.run env must be an object containing string values"],
  ["process env value", () => process.run({ file: "bin/x", env: { A: 1 } }), "rejects", T, "process.run env must be an object containing string values"],
  ["process env empty key", () => process.run({ file: "bin/x", env: { "": "v" } }), "rejects", T, "process.run env must be an object containing string values"],
  ["secret key", () => secrets.protect(" ", "v"), "throws", T, "secret key must be a non-empty string"],
  ["secret key remove", () => secrets.remove(undefined), "throws", T, "secret key must be a non-empty string"],
  ["secret key reveal", () => secrets.reveal(5, "keychain:v1:k"), "throws", T, "secret key must be a non-empty string"],
  ["secret key revealSystem", () => secrets.revealSystem("\t"), "throws", T, "secret key must be a non-empty string"],
  ["shortcut options", () => shortcut.createDesktop(undefined), "throws", T, "shortcut options must be an object"],
  ["shortcut title", () => shortcut.createDesktop({ file: "x" }), "throws", T, "shortcut title must be a non-empty string"],
  ["shortcut file", () => shortcut.createDesktop({ title: "x", file: " " }), "throws", T, "shortcut file must be a non-empty string"],
  ["shortcut args", () => shortcut.createDesktop({ title: "x", file: "y", args: "z" }), "throws", T, "shortcut args must be an array"],
  ["terminal null options", () => terminal.open(null), "rejects", T, "terminal.open options must be an object"],
  ["terminal command", () => terminal.open({ command: 5 }), "rejects", T, "terminal.open command must be a string"],
  ["terminal args", () => terminal.open({ command: "ls", args: [1] }), "rejects", T, "terminal.open args must be an array of strings"],
  ["terminal args without command", () => terminal.open({ command: "  ", args: ["-l"] }), "rejects", T, "terminal.open args require a command"],
  ["tray items", () => tray.setItems({}), "rejects", T, "tray.setItems requires an array"],
  ["tray item object", () => tray.setItems(["a"]), "rejects", T, "tray items must be objects"],
  ["tray item id", () => tray.setItems([{ label: "A" }]), "rejects", T, "tray items require an id"],
  ["tray item label", () => tray.setItems([{ id: "a", label: " " }]), "rejects", T, "tray item a requires a label"],
  ["tray item status", () => tray.setItems([{ id: "a", label: "A", status: "ok" }]), "rejects", T, "tray item a has an invalid status"],
  ["tray onSelect", () => tray.onSelect(null), "throws", T, "tray.onSelect requires a function"],
  ["help add", () => help.add({}), "throws", T, "help.add requires an array"],
  ["help remove", () => help.remove("a"), "throws", T, "help.remove requires an array of item IDs"],
  ["notification options", () => notification.show(5), "throws", T, "notification.show requires a message or options object"],
  ["notification body", () => notification.show({ title: "t" }), "throws", T, "notification.show requires a body"],
  ["notification blank text", () => notification.show("  "), "throws", T, "notification.show requires a body"],
];

describe("area modules refuse bad arguments", () => {
  beforeEach(resetFakeHost);

  it.each(cases)("%s", async (_label, call, way, type, message) => {
    const failure = await failureOf(call);
    expect(failure.way).toBe(way);
    expect(failure.error).toBeInstanceOf(type);
    expect((failure.error as Error).message).toBe(message);
    expect(sent).toEqual([]);
  });
});
