// Renders the main shell with a fake application host, and builds application manifests.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import type { ApplicationManifest, ViewContainerContribution, ViewContribution } from "../../src/application/host_types";
import { MainShell } from "../../src/main/MainShell";
import { vi } from "vitest";
import { FakeVantrel, settle } from "../fake_vantrel";
import { fakeHostFactory, type FakeHost } from "./fake_host";
import { installLayout, type FakeLayout } from "./fake_layout";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

export interface RenderedShell {
  element: HTMLElement;
  host: FakeHost;
  layout: FakeLayout;
  unmount(): void;
}

const mounted: (() => void)[] = [];

// The application bar has room for `applicationSlots` buttons (10 unless told).
export async function renderShell({ applicationSlots = 10 } = {}): Promise<RenderedShell> {
  const layout = installLayout(applicationSlots);
  const element = document.createElement("div");
  document.body.appendChild(element);
  const root: Root = createRoot(element);
  const factory = fakeHostFactory();
  await act(async () => root.render(<MainShell createHost={factory.create} />));
  await settle();
  let alive = true;
  const unmount = () => {
    if (!alive) return;
    alive = false;
    act(() => root.unmount());
    element.remove();
  };
  mounted.push(unmount);
  return { element, host: factory.host(), layout, unmount };
}

// For afterEach: unmounts every shell still mounted and removes the page interface.
export function cleanUpShells(): void {
  for (const unmount of mounted.splice(0)) unmount();
  FakeVantrel.uninstall();
  vi.unstubAllGlobals();
  localStorage.clear();
}

export async function flush(work: () => void | Promise<void> = () => {}): Promise<void> {
  await act(async () => {
    await work();
  });
  await settle();
  await act(async () => {});
}

export async function click(element: Element | null | undefined): Promise<void> {
  if (!element) throw new Error("nothing to click");
  await flush(() => (element as HTMLElement).click());
}

interface ManifestShape {
  activationEvents?: string[];
  containers?: Partial<ViewContainerContribution>[];
  // Views name their container; without one they go into the first container.
  views?: Partial<ViewContribution>[];
}

export function manifest(id: string, shape: ManifestShape = {}): ApplicationManifest {
  const containers = (shape.containers ?? []).map((container, i) => ({
    id: `c${i}`,
    title: `Container ${i}`,
    location: "left" as const,
    icon: "vantrel:extensions",
    ...container,
  }));
  const views = (shape.views ?? []).map((view, i) => ({
    id: `v${i}`,
    title: `View ${i}`,
    container: containers[0]?.id ?? "c0",
    entry: `views/v${i}.html`,
    ...view,
  }));
  return {
    manifestVersion: 1,
    id,
    name: `Application ${id}`,
    description: "",
    version: "1.0.0",
    publisher: "tests",
    order: 0,
    engines: { vantrel: "^1.0.0" },
    main: "main.js",
    activationEvents: shape.activationEvents ?? [],
    requires: [],
    contributes: { commands: [], viewContainers: containers, views, menus: { "view/title": [] } },
    permissions: [],
  };
}

// A page interface whose discovery answers with these applications and diagnostics.
export function shellWith(
  applications: ApplicationManifest[],
  diagnostics: { folder: string; message: string }[] = [],
): FakeVantrel {
  return new FakeVantrel().reply("discover_applications", () => ({ applications, diagnostics })).install();
}

export const statusText = (shell: RenderedShell) => shell.element.querySelector(".status-bar__text")!.textContent;

// The "log" channel's lines as the open output panel shows them (its LOG tab is selected first).
export function logLines(shell: RenderedShell): (string | null)[] {
  const logTab = shell.element.querySelector<HTMLElement>('.output-panel [role="tab"][data-channel="log"]');
  if (logTab?.getAttribute("aria-selected") === "false") act(() => logTab.click());
  return Array.from(shell.element.querySelectorAll(".output-line"), (line) => line.textContent);
}

export const tabTitles = (shell: RenderedShell) =>
  Array.from(shell.element.querySelectorAll('.tab-bar [role="tab"]'), (tab) => tab.textContent);

export const activeTab = (shell: RenderedShell) =>
  shell.element.querySelector('.tab-bar [role="tab"][aria-selected="true"]')?.textContent ?? null;

export const containerButton = (shell: RenderedShell, label: string) =>
  shell.element.querySelector(`.application-bar__button[aria-label="${label}"]`);
