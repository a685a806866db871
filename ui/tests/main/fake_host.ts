// A stand-in for the application host: records every operation in order and answers from
// replaceable handlers; `events` are the shell's callbacks, for the tests to call.
import type {
  ApplicationHostApi,
  ApplicationManifest,
  HostEvents,
  ViewTheme,
} from "../../src/application/host_types";

export interface Connection {
  applicationId: string;
  viewId: string;
  frame: HTMLIFrameElement;
  state: unknown;
  connected: boolean;
}

export class FakeHost implements ApplicationHostApi {
  readonly calls: string[] = [];
  readonly themes: ViewTheme[] = [];
  readonly connections: Connection[] = [];
  activation: (application: ApplicationManifest) => Promise<void> = async () => {};
  deactivation: (applicationId: string) => Promise<void> = async () => {};
  tabCloseAnswer: (applicationId: string, tabId: string) => Promise<boolean> = async () => true;

  constructor(readonly events: HostEvents) {}

  start(): void {
    this.calls.push("start");
  }
  activate(application: ApplicationManifest): Promise<void> {
    this.calls.push(`activate ${application.id}`);
    return this.activation(application);
  }
  deactivate(applicationId: string): Promise<void> {
    this.calls.push(`deactivate ${applicationId}`);
    return this.deactivation(applicationId);
  }
  resumeDiscovery(): void {
    this.calls.push("resumeDiscovery");
  }
  dispose(): void {
    this.calls.push("dispose");
  }
  setTheme(theme: ViewTheme): void {
    this.calls.push("setTheme");
    this.themes.push(theme);
  }
  executeCommand(applicationId: string, command: string): void {
    this.calls.push(`executeCommand ${applicationId} ${command}`);
  }
  requestTabClose(applicationId: string, tabId: string): Promise<boolean> {
    this.calls.push(`requestTabClose ${applicationId} ${tabId}`);
    return this.tabCloseAnswer(applicationId, tabId);
  }
  connectView(applicationId: string, viewId: string, frame: HTMLIFrameElement, state: unknown): () => void {
    this.calls.push(`connectView ${applicationId} ${viewId}`);
    const connection = { applicationId, viewId, frame, state, connected: true };
    this.connections.push(connection);
    return () => {
      this.calls.push(`disconnect ${applicationId} ${viewId}`);
      connection.connected = false;
    };
  }
}

// The factory to hand the shell, and the host it made once the shell has started.
export function fakeHostFactory(): { create(events: HostEvents): ApplicationHostApi; host(): FakeHost } {
  let made: FakeHost | undefined;
  return {
    create: (events) => (made = new FakeHost(events)),
    host: () => {
      if (!made) throw new Error("the shell has not created its host");
      return made;
    },
  };
}
