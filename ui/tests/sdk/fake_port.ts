import { MAIN_PAGE_ORIGIN } from "../../src/sdk/internal/main_page";

// A message port under the test's control: it records what the page posts and delivers what
// the test sends it.
export class FakePort extends EventTarget {
  readonly posted: unknown[] = [];
  started = 0;
  closed = false;
  failNextPost: Error | undefined;

  postMessage(message: unknown): void {
    if (this.failNextPost) {
      const failure = this.failNextPost;
      this.failNextPost = undefined;
      throw failure;
    }
    this.posted.push(message);
  }

  start(): void {
    this.started++;
  }

  close(): void {
    this.closed = true;
  }

  deliver(data: unknown): void {
    this.dispatchEvent(new MessageEvent("message", { data }));
  }

  deliverUnreadable(): void {
    this.dispatchEvent(new MessageEvent("messageerror"));
  }

  asPort(): MessagePort {
    return this as unknown as MessagePort;
  }
}

// A window message as the main window sends it: from the parent window and the main page's
// origin unless told otherwise.
export function postToPage(
  data: unknown,
  port?: FakePort,
  source: Window | null = window.parent,
  origin: string = MAIN_PAGE_ORIGIN,
): void {
  const event = new MessageEvent("message", { data, source, origin });
  Object.defineProperty(event, "ports", { value: port ? [port] : [] });
  window.dispatchEvent(event);
}
