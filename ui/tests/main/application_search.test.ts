// The installed-applications search lowers case by the rules of the user's locale,
// both for the search text and for the names and ids it is compared with.
import { afterEach, describe, expect, it, vi } from "vitest";

import { matchApplications } from "../../src/main/settings/application_search";
import type { InstalledApplication } from "../../src/main/settings/settings_types";

const application = (id: string, name: string): InstalledApplication =>
  ({ id, name, folder: id, version: "1.0.0" }) as InstalledApplication;

// Lower case as a Turkish locale has it: a dotless "I" becomes "ı", a dotted "İ" becomes "i".
function turkishLowerCase(this: string): string {
  return this.replace(/I/g, "ı").replace(/İ/g, "i").toLowerCase();
}

describe("matchApplications", () => {
  afterEach(() => vi.restoreAllMocks());

  it("finds by name or id, ignoring case and surrounding spaces", () => {
    const all = [application("dev.example.notes", "Notes"), application("dev.example.board", "Board")];
    expect(matchApplications(all, "  NOTES ").map((a) => a.id)).toEqual(["dev.example.notes"]);
    expect(matchApplications(all, "Example.Board").map((a) => a.id)).toEqual(["dev.example.board"]);
    expect(matchApplications(all, " ").map((a) => a.id)).toEqual(["dev.example.notes", "dev.example.board"]);
  });

  it("lowers case by the user's locale, not by the locale-independent rules", () => {
    vi.spyOn(String.prototype, "toLocaleLowerCase").mockImplementation(turkishLowerCase);
    const all = [application("dev.example.kilic", "KILIÇ"), application("dev.example.istanbul", "İstanbul")];
    // In Turkish, "KILIÇ" lowers to "kılıç" and "İSTANBUL" to "istanbul".
    expect(matchApplications(all, "kılıç").map((a) => a.id)).toEqual(["dev.example.kilic"]);
    expect(matchApplications(all, "İSTANBUL").map((a) => a.id)).toEqual(["dev.example.istanbul"]);
    expect(matchApplications(all, "kiliç").map((a) => a.id)).toEqual([]);
  });
});
