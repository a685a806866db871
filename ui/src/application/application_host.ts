// Runs each activated application package in a module worker of its own, for the life of the
// main shell. Activation of an application that already runs joins its worker.
import { createApplicationWorker } from "./application_worker";

export class ApplicationHost {
  private readonly workers = new Map<string, Worker>();
  private disposed = false;

  start(): void {}

  activate(applicationId: string): Worker {
    if (this.disposed) throw new Error("the application host has been disposed");
    let worker = this.workers.get(applicationId);
    if (!worker) {
      worker = createApplicationWorker(applicationId);
      this.workers.set(applicationId, worker);
    }
    return worker;
  }

  dispose(): void {
    this.disposed = true;
    for (const worker of this.workers.values()) worker.terminate();
    this.workers.clear();
  }
}
