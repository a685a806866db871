// Opens the built pages in Debian's Chromium with the page interface stubbed: one browser and one
// page server per test file, a fresh browser context (its own local storage) per test.
import { readFileSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import { join, resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { inject } from "vitest";
import type { ApplicationManifest } from "../../src/application/host_types";
import { uiRoot } from "../../build/out_dir";
import { boardApplication, discovery, INSTALLED, notesApplication } from "./fixture_applications";
import { startPageServer, type PageServer } from "./page_server";

export const CHROMIUM = "/usr/bin/chromium";
export const VIEWPORT = { width: 1280, height: 800 };
// The bound of every wait for something the page does.
export const WAIT = 20_000;

export type ReplyEntry = { result: unknown } | { error: string };

export interface PageOptions {
  // The webview label that the page is told it runs in.
  label?: string;
  title?: string;
  replies?: Record<string, ReplyEntry>;
  // The item id that a native pop-up menu answers with.
  popupChoice?: string | null;
}

interface StubRecord {
  invocations: { command: string; args: Record<string, unknown> }[];
  windowCalls: string[];
  menuCalls: string[];
}

declare global {
  interface Window {
    __VANTREL_STUB__: {
      record: StubRecord;
      reply(command: string, entry: ReplyEntry): void;
      emit(name: string, payload: unknown): number;
      invoked(command: string): Record<string, unknown>[];
    };
  }
}

const stubSource = readFileSync(resolve(uiRoot, "tests/browser/page_interface_stub.js"), "utf8");

export interface Harness {
  origin: string;
  browser: Browser;
  // A browser context of its own, closed by close(); its viewport is VIEWPORT unless given.
  newContext(viewport?: { width: number; height: number }): Promise<BrowserContext>;
  // index.html in a new page of `context`, once the page has rendered.
  openPage(context: BrowserContext, options?: PageOptions): Promise<Page>;
  // The applications and answers of a main window with the two usual fixture applications.
  defaultReplies(applications?: ApplicationManifest[]): Record<string, ReplyEntry>;
  close(): Promise<void>;
}

export async function startHarness(): Promise<Harness> {
  const server: PageServer = await startPageServer([inject("pagesDir"), resolve(uiRoot, "tests/browser/fixtures")]);
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true });
  const contexts: BrowserContext[] = [];

  const defaultReplies = (applications = [notesApplication(server.origin), boardApplication(server.origin)]) => ({
    discover_applications: { result: discovery(applications) },
    settings_get: { result: { autostart: false, minimized: true, lastSaved: 0, applicationVersion: "1.0.4" } },
    application_manager_list: { result: INSTALLED },
  });

  return {
    origin: server.origin,
    browser,
    defaultReplies,
    async newContext(viewport = VIEWPORT) {
      const context = await browser.newContext({ viewport });
      contexts.push(context);
      return context;
    },
    async openPage(context, { label = "main", title = "Vantrel", replies, popupChoice = null } = {}) {
      const page = await context.newPage();
      page.setDefaultTimeout(WAIT);
      const config = { label, title, version: "1.0.4", replies: replies ?? defaultReplies(), popupChoice };
      await page.addInitScript({ content: `${stubSource}\ninstallPageInterfaceStub(${JSON.stringify(config)});` });
      await page.goto(`${server.origin}/index.html`);
      await page.locator(label.startsWith("frame-application-") ? ".application-window-frame" : ".shell").waitFor();
      return page;
    },
    async close() {
      for (const context of contexts) await context.close().catch(() => {});
      await browser.close();
      await server.close();
    },
  };
}

// What the page asked of the native side with `command`, in order.
export function invoked(page: Page, command: string): Promise<Record<string, unknown>[]> {
  return page.evaluate((name) => window.__VANTREL_STUB__.invoked(name), command);
}

// What the page did with the native side's windows and pop-up menus, in order.
export function nativeCalls(page: Page): Promise<{ windowCalls: string[]; menuCalls: string[] }> {
  return page.evaluate(() => {
    const { windowCalls, menuCalls } = window.__VANTREL_STUB__.record;
    return { windowCalls: [...windowCalls], menuCalls: [...menuCalls] };
  });
}

export function setReply(page: Page, command: string, entry: ReplyEntry): Promise<void> {
  return page.evaluate(([name, answer]) => window.__VANTREL_STUB__.reply(name, answer), [command, entry] as const);
}

// The element that has the focus, by its accessible name or text.
export function focusedName(page: Page): Promise<string> {
  return page.evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    return element?.getAttribute("aria-label") ?? element?.textContent?.trim() ?? "";
  });
}

export async function artifactPath(name: string): Promise<string> {
  const folder = process.env.VANTREL_TEST_ARTIFACTS || join(uiRoot, "test-artifacts");
  await mkdir(folder, { recursive: true });
  return join(folder, name);
}
