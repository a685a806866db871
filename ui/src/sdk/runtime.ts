// The one runtime of the SDK in a worker: the area modules send every SDK method request
// through it, and the worker hands it the host events it receives. Every area module imports
// it as "./runtime.js", so all of them share this instance. In a page it is never initialised,
// and every request throws.
import { ListenerSets } from "./internal/listener_sets.js";

export type RequestHandler = (method: string, payload?: unknown) => Promise<unknown>;
export type HostEventListener = (payload: unknown) => void;

let handler: RequestHandler | undefined;
const listeners = new ListenerSets<HostEventListener>();

// Installs the function that carries requests to the main window. Installing the same one again
// is accepted; a different one is refused.
export function initializeRuntime(next: RequestHandler): void {
  if (handler !== undefined && handler !== next) throw new Error("Vantrel SDK runtime is already initialized");
  handler = next;
}

export function request(method: string, payload?: unknown): Promise<unknown> {
  if (handler === undefined) throw new Error("Vantrel SDK runtime is not initialized");
  return handler(method, payload);
}

// Holds a listener once per event name; the returned function removes it.
export function subscribeHostEvent(eventName: string, listener: HostEventListener): () => void {
  return listeners.add(eventName, listener);
}

// Calls the listeners of the event synchronously, in the order they were added.
export function dispatchHostEvent(eventName: string, payload: unknown): void {
  for (const listener of listeners.of(eventName)) listener(payload);
}
