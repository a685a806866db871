// The worker's requests to the host: each waits, without a time limit, for the host's response
// with its request id.
import type { PostToHost } from "./messages";

interface Pending {
  resolve(result: unknown): void;
  reject(error: Error): void;
}

export class HostRequests {
  private readonly pending = new Map<string, Pending>();

  constructor(private readonly post: PostToHost) {}

  // The same function serves the context's host.request and the SDK runtime.
  readonly request = (method: string, payload?: unknown): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const requestId = crypto.randomUUID();
      this.pending.set(requestId, { resolve, reject });
      this.post({ type: "host-request", requestId, method, payload });
    });

  // An error text rejects the request, anything else resolves it with the result; a response
  // to an unknown request is ignored.
  settle(requestId: string, result: unknown, error: unknown): void {
    const request = this.pending.get(requestId);
    if (!request) return;
    this.pending.delete(requestId);
    if (error !== undefined && error !== null) request.reject(new Error(String(error)));
    else request.resolve(result);
  }
}
