// Starts the worker that runs one application package. The worker script is same-origin with
// the page (a module under /assets/), as module workers must be.
export function createApplicationWorker(applicationId: string): Worker {
  return new Worker(new URL("./ApplicationWorker.ts", import.meta.url), {
    type: "module",
    name: `vantrel:${applicationId}`,
  });
}
