import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { fillBottomBar } from "../../src/client/bottom_bar";
import { showRefusedAddress } from "../../src/client/unsupported_server";
import { FakeVantrel } from "../fake_vantrel";

function load(file: string): void {
  const html = readFileSync(resolve(__dirname, "../../client", file), "utf8");
  document.documentElement.innerHTML = new DOMParser().parseFromString(html, "text/html").documentElement.innerHTML;
}

const refused = (command: string) => () => {
  throw new Error(`${command} not allowed`);
};

afterEach(() => FakeVantrel.uninstall());

describe("splash bottom bar", () => {
  interface Case {
    name: string;
    title: string;
    release: string;
    appVersion?: () => Promise<string>;
    shownTitle: string;
    shownVersion: string;
    fails?: string;
  }
  const cases: Case[] = [
    { name: "release text as given", title: "Team Board", release: "1.0.4", shownTitle: "Team Board", shownVersion: "1.0.4" },
    {
      name: "markup in title and release stays text",
      title: '<b>Board</b><img src="x" onerror="alert(1)">',
      release: "<i>2</i>",
      shownTitle: '<b>Board</b><img src="x" onerror="alert(1)">',
      shownVersion: "<i>2</i>",
    },
    { name: "no release: the application's version", title: "", release: "", appVersion: async () => "1.0.1", shownTitle: "", shownVersion: "Version 1.0.1" },
    {
      name: "no release and the version request refused: empty",
      title: "T",
      release: "",
      appVersion: async () => refused("app version")(),
      shownTitle: "T",
      shownVersion: "",
      fails: "app version not allowed",
    },
  ];

  it.each(cases)("$name", async ({ title, release, appVersion, shownTitle, shownVersion, fails }) => {
    load("public/splash.html");
    const fake = new FakeVantrel().reply("get_system_text", () => title).reply("get_version", () => release).install();
    if (appVersion) window.__VANTREL__!.app.getVersion = appVersion;
    const filled = fillBottomBar(document);
    if (fails) await expect(filled).rejects.toThrow(fails);
    else await filled;
    const titleField = document.getElementById("system-text")!;
    expect(titleField.textContent).toBe(shownTitle);
    expect(titleField.children).toHaveLength(0);
    expect(document.getElementById("version")!.textContent).toBe(shownVersion);
    expect(document.getElementById("version")!.children).toHaveLength(0);
    expect(fake.calls.slice(0, 2)).toEqual(["invoke get_system_text", "invoke get_version"]);
  });

  it("stops at a refused title call and leaves both fields empty", async () => {
    load("public/splash.html");
    const fake = new FakeVantrel().reply("get_system_text", refused("get_system_text")).install();
    await expect(fillBottomBar(document)).rejects.toThrow("get_system_text not allowed");
    expect(document.getElementById("system-text")!.textContent).toBe("");
    expect(document.getElementById("version")!.textContent).toBe("");
    expect(fake.calls).toEqual(["invoke get_system_text"]);
  });

  it("skips a missing field", async () => {
    load("public/splash.html");
    document.getElementById("system-text")!.remove();
    const fake = new FakeVantrel().reply("get_version", () => "3.2").install();
    await fillBottomBar(document);
    expect(document.getElementById("version")!.textContent).toBe("3.2");
    expect(fake.calls).toEqual(["invoke get_version"]);
  });
});

describe("unsupported server page", () => {
  it("shows the refused address as text", async () => {
    load("unsupported-server.html");
    const address = "httpx://<b>host</b>/";
    new FakeVantrel().reply("get_win_url", () => address).install();
    await showRefusedAddress(document);
    const shown = document.getElementById("address")!;
    expect(shown.textContent).toBe(address);
    expect(shown.children).toHaveLength(0);
  });
});
