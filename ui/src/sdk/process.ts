// Executables of the package, run as processes that the environment owns. A process that is
// not detached streams its output to the handle's listeners until it exits.
import { isNonEmptyString, isObject, isPlainObject, isStringArray } from "./internal/checks.js";
import { request, subscribeHostEvent } from "./runtime.js";

type DataListener = (data: Uint8Array) => void;
type ExitListener = (code: number | null) => void;

interface ListenerSets {
  stdout: Set<DataListener>;
  stderr: Set<DataListener>;
  exit: Set<ExitListener>;
}

interface ProcessEvent {
  processId?: unknown;
  kind?: unknown;
  data?: number[];
  code?: number | null;
}

export interface ProcessHandle {
  readonly id: unknown;
  readonly detached: boolean;
  readonly stdin: { write(data: unknown): Promise<unknown> };
  readonly stdout: { onData(listener: unknown): () => void };
  readonly stderr: { onData(listener: unknown): () => void };
  onExit(listener: unknown): () => void;
  stop(): Promise<unknown>;
}

// The listener sets of the running processes that are not detached, by process id.
const running = new Map<unknown, ListenerSets>();

subscribeHostEvent("process", (payload) => {
  const event = payload as ProcessEvent;
  const sets = running.get(event.processId);
  if (!sets) return;
  if (event.kind === "stdout" || event.kind === "stderr") {
    const data = new Uint8Array(event.data ?? []);
    for (const listener of [...sets[event.kind]]) listener(data);
  } else if (event.kind === "exit") {
    running.delete(event.processId);
    const code = event.code ?? null;
    for (const listener of [...sets.exit]) listener(code);
  }
});

function subscribe<T>(set: Set<T>, listener: unknown): () => void {
  if (typeof listener !== "function") throw new TypeError("process listener must be a function");
  const added = listener as T;
  set.add(added);
  return () => {
    set.delete(added);
  };
}

function encodeInput(data: unknown): Uint8Array {
  if (typeof data === "string") return new TextEncoder().encode(data);
  if (data instanceof Uint8Array) return data;
  throw new TypeError("process stdin accepts a string or Uint8Array");
}

function detachedHandle(id: unknown): ProcessHandle {
  const refuse = (what: string) => () => {
    throw new Error(`detached processes do not expose ${what}`);
  };
  return Object.freeze({
    id,
    detached: true,
    stdin: Object.freeze({
      write: async () => {
        throw new Error("detached processes do not expose stdin");
      },
    }),
    stdout: Object.freeze({ onData: refuse("stdout") }),
    stderr: Object.freeze({ onData: refuse("stderr") }),
    onExit: refuse("lifecycle events"),
    stop: async () => {
      throw new Error("detached processes are not owned by Vantrel");
    },
  });
}

function ownedHandle(id: unknown): ProcessHandle {
  const sets: ListenerSets = { stdout: new Set(), stderr: new Set(), exit: new Set() };
  running.set(id, sets);
  return Object.freeze({
    id,
    detached: false,
    stdin: Object.freeze({
      write: async (data: unknown) => request("process.write", { processId: id, data: Array.from(encodeInput(data)) }),
    }),
    stdout: Object.freeze({ onData: (listener: unknown) => subscribe(sets.stdout, listener) }),
    stderr: Object.freeze({ onData: (listener: unknown) => subscribe(sets.stderr, listener) }),
    onExit: (listener: unknown) => subscribe(sets.exit, listener),
    stop: async () => request("process.stop", { processId: id }),
  });
}

function checkedEnv(env: unknown): void {
  const valid =
    isPlainObject(env) && Object.entries(env).every(([name, value]) => name !== "" && typeof value === "string");
  if (!valid) throw new TypeError("process.run env must be an object containing string values");
}

export async function run(options: unknown): Promise<ProcessHandle> {
  if (!isObject(options)) throw new TypeError("process.run options must be an object");
  const { file, args, env } = options;
  if (!isNonEmptyString(file)) throw new TypeError("process.run requires a file");
  if (args !== undefined && !isStringArray(args)) throw new TypeError("process.run args must be an array of strings");
  if (env !== undefined) checkedEnv(env);
  const reply = (await request("process.run", {
    file,
    args: args ?? [],
    env: env ?? {},
    detached: options.detached === true,
  })) as { id: unknown; detached: unknown };
  return reply.detached === true ? detachedHandle(reply.id) : ownedHandle(reply.id);
}

export const process = Object.freeze({ run });
