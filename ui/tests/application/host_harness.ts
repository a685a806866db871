// An application host wired to the fake page interface and to fake workers that record what the
// host posts and let a test answer as the worker would.
import { vi } from "vitest";
import { ApplicationHost, type ApplicationHostOptions } from "../../src/application/application_host";
import type { ApplicationManifest, HostEvents } from "../../src/application/host_types";
import { FakeVantrel } from "../fake_vantrel";

type Message = Record<string, unknown>;

export class FakeWorker extends EventTarget {
  readonly posted: Message[] = [];
  terminated = false;

  constructor(
    readonly url: string | URL,
    readonly options: WorkerOptions | undefined,
  ) {
    super();
  }

  postMessage(message: Message): void {
    this.posted.push(message);
  }

  terminate(): void {
    this.terminated = true;
  }

  // As the worker: a message, an uncaught error, or a message the page cannot read.
  send(data: Message): void {
    this.dispatchEvent(new MessageEvent("message", { data }));
  }

  fail(message: string): void {
    this.dispatchEvent(new ErrorEvent("error", { message }));
  }

  sendUnreadable(): void {
    this.dispatchEvent(new MessageEvent("messageerror"));
  }

  postedOfType(type: string): Message[] {
    return this.posted.filter((message) => message.type === type);
  }
}

// Waits for something the code under test does on its own time, with a bound that only a hang
// reaches.
export async function until(condition: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

export const APP_ID = "acme.notes";

export function manifest(overrides: Partial<ApplicationManifest> = {}): ApplicationManifest {
  return {
    manifestVersion: 1,
    id: APP_ID,
    name: "Notes",
    description: "Takes notes",
    version: "2.3.0",
    publisher: "Acme",
    order: 0,
    engines: { vantrel: "^1.0.0" },
    main: "./main.js",
    activationEvents: [],
    requires: [],
    contributes: {
      commands: [
        { command: "notes.guide", title: "Guide", icon: "vantrel:book" },
        { command: "notes.about", title: "About", icon: "vantrel:info" },
      ],
      viewContainers: [],
      views: [],
      menus: { "view/title": [] },
    },
    permissions: ["help:contribute"],
    ...overrides,
  };
}

export function recordingEvents() {
  return {
    onOpenTab: vi.fn(),
    onCloseTab: vi.fn(),
    onSetHelpItems: vi.fn(),
    onConfirmDialog: vi.fn(async () => true),
    onError: vi.fn(),
    onLog: vi.fn(),
    onSetViewContainerTitle: vi.fn(),
    onSetViewTitle: vi.fn(),
  } satisfies HostEvents;
}

export class HostHarness {
  readonly vantrel = new FakeVantrel().install();
  readonly workers: FakeWorker[] = [];
  readonly events = recordingEvents();
  readonly host: ApplicationHost;
  // When set, creating a worker throws it.
  workerFailure?: Error;
  private nextRequest = 1;

  constructor(options: ApplicationHostOptions = {}) {
    const createWorker = (applicationId: string) => {
      if (this.workerFailure) throw this.workerFailure;
      const worker = new FakeWorker(`vantrel-ui://${applicationId}/sdk/application-worker.js`, {
        type: "module",
        name: `vantrel:${applicationId}`,
      });
      this.workers.push(worker);
      return worker;
    };
    this.host = new ApplicationHost(this.events, { createWorker, ...options });
  }

  get worker(): FakeWorker {
    return this.workers[this.workers.length - 1];
  }

  close(): void {
    this.host.dispose();
    FakeVantrel.uninstall();
  }

  // Activates the application and answers as a worker whose main script activated.
  async activated(application = manifest()): Promise<FakeWorker> {
    const activation = this.host.activate(application);
    const worker = this.worker;
    await until(() => worker.postedOfType("activate").length > 0, "the activate message");
    worker.send({ type: "activated" });
    await activation;
    return worker;
  }

  // Sends a host request as the worker and returns the host's response.
  async request(method: string, payload?: unknown, worker = this.worker): Promise<Message> {
    const requestId = `request-${this.nextRequest++}`;
    worker.send({ type: "host-request", requestId, method, payload });
    const response = () => worker.postedOfType("host-response").find((message) => message.requestId === requestId);
    await until(() => response() !== undefined, `the response to ${method}`);
    return response()!;
  }

  // Marks the application as stopping while its runtime still runs: the deactivation waits for
  // the worker's "deactivated", which the test sends when it wants.
  async stopping(applicationId = APP_ID): Promise<{ deactivation: Promise<void> }> {
    const worker = this.worker;
    const deactivation = this.host.deactivate(applicationId);
    await until(() => worker.postedOfType("deactivate").length > 0, "the deactivate message");
    return { deactivation };
  }
}
