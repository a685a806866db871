// The applications that the stubbed discovery reports, with their packages under fixtures/ and
// their view pages under fixtures/views/, both served by the test server at `origin`.
import type {
  ApplicationDiscovery,
  ApplicationManifest,
  CommandContribution,
  ViewContainerContribution,
} from "../../src/application/host_types";
import type { InstalledApplication } from "../../src/main/settings/settings_types";

interface Container extends Omit<ViewContainerContribution, "icon"> {
  icon: string;
  page: string;
}

function manifest(
  origin: string,
  { id, name, order, containers, commands = [], activationEvents = [], permissions = [] }: {
    id: string;
    name: string;
    order: number;
    containers: Container[];
    commands?: CommandContribution[];
    activationEvents?: string[];
    permissions?: string[];
  },
): ApplicationManifest {
  return {
    manifestVersion: 1,
    id,
    name,
    description: "",
    version: "1.0.0",
    publisher: "fixtures",
    order,
    engines: { vantrel: "^1.0.0" },
    main: "./main.js",
    activationEvents,
    requires: [],
    contributes: {
      commands,
      viewContainers: containers.map(({ id, title, location, icon }) => ({ id, title, location, icon })),
      views: containers.map((container) => ({
        id: `${container.id}.main`,
        title: container.title,
        container: container.id,
        entry: `${origin}/views/${container.page}`,
      })),
      menus: { "view/title": [] },
    },
    permissions,
  };
}

const command = (id: string, title: string): CommandContribution => ({ command: id, title, icon: "vantrel:info" });

export function notesApplication(origin: string): ApplicationManifest {
  return manifest(origin, {
    id: "fixture.notes",
    name: "Notes",
    order: 1,
    containers: [{ id: "notes", title: "Notes", location: "left", icon: "vantrel:notebook", page: "notes.html" }],
    commands: [
      command("fixture.notes.guide", "Guide"),
      command("fixture.notes.shortcuts", "Keyboard Shortcuts"),
      command("fixture.notes.report", "Report a Problem"),
      command("fixture.notes.askTwice", "Ask Twice"),
    ],
    activationEvents: ["onStartupFinished"],
    permissions: ["help:contribute"],
  });
}

export function boardApplication(origin: string): ApplicationManifest {
  return manifest(origin, {
    id: "fixture.board",
    name: "Board",
    order: 2,
    containers: [{ id: "board", title: "Board", location: "center", icon: "vantrel:project", page: "board.html" }],
  });
}

// Left containers named after the spelling alphabet, more than any application bar holds.
export const MANY_TITLES = [
  "Alfa", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliett", "Kilo", "Lima",
  "Mike", "November", "Oscar", "Papa", "Quebec", "Romeo", "Sierra", "Tango", "Uniform", "Victor", "Whiskey", "Zulu",
];

export function manyApplication(origin: string): ApplicationManifest {
  return manifest(origin, {
    id: "fixture.many",
    name: "Many",
    order: 3,
    containers: MANY_TITLES.map((title) => ({
      id: title.toLowerCase(),
      title,
      location: "left" as const,
      icon: "vantrel:symbol-misc",
      page: "notes.html",
    })),
  });
}

export function discovery(applications: ApplicationManifest[]): ApplicationDiscovery {
  return { applications, diagnostics: [] };
}

export const INSTALLED: InstalledApplication[] = [
  { folder: "notes", id: "fixture.notes", name: "Notes", version: "1.0.0", icon: "vantrel:notebook" },
  { folder: "board", id: "fixture.board", name: "Board", version: "1.0.0", icon: "vantrel:project" },
];
