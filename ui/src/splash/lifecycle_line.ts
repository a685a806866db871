// The status line that the splash page shows for one "system://lifecycle" event. Values go in
// as they come, without formatting.

export interface LifecyclePayload {
  kind?: unknown;
  subsystemCount?: unknown;
  subsystemId?: unknown;
  processId?: unknown;
  message?: unknown;
}

export function lifecycleLine(payload: LifecyclePayload): string {
  const { subsystemCount, subsystemId, processId, message } = payload;
  switch (payload.kind) {
    case "starting":
      return `Starting platform (${subsystemCount} subsystems)…`;
    case "subsystemStarting":
      return `Starting ${subsystemId}…`;
    case "subsystemRunning":
      return `${subsystemId} is ready (process ${processId})`;
    case "subsystemOutput":
      return `${subsystemId}: ${message}`;
    case "subsystemFailed":
      return `${subsystemId} failed to start: ${message}`;
    case "subsystemStopping":
      return `Stopping ${subsystemId}…`;
    case "running":
      return "Platform ready";
    case "failed":
      return `Platform startup failed: ${message}`;
    case "stopping":
      return "Stopping platform…";
    case "subsystemStopped":
      return `${subsystemId} stopped`;
    case "stopped":
      return "Platform stopped";
    default:
      return "Starting platform…";
  }
}
