// What the main shell and the application host share: the discovered manifests, the tabs and
// Help items that applications contribute, the confirmation requests, the view theme, and the
// callbacks through which the host changes the shell.

export type ContributionIcon = string | { light: string; dark: string; [member: string]: unknown };

export interface CommandContribution {
  command: string;
  title: string;
  icon: ContributionIcon;
}

export interface ViewContainerContribution {
  id: string;
  title: string;
  location: "left" | "center";
  icon: ContributionIcon;
}

export interface ViewContribution {
  id: string;
  title: string;
  container: string;
  entry: string;
}

export interface ViewTitleMenuContribution {
  command: string;
  view: string;
}

export interface ApplicationContributions {
  commands: CommandContribution[];
  viewContainers: ViewContainerContribution[];
  views: ViewContribution[];
  menus: { "view/title": ViewTitleMenuContribution[] };
}

// A manifest as discovery returns it: every member, defaults included.
export interface ApplicationManifest {
  manifestVersion: number;
  id: string;
  name: string;
  description: string;
  version: string;
  publisher: string;
  order: number;
  engines: { vantrel: string };
  main: string;
  activationEvents: string[];
  requires: string[];
  contributes: ApplicationContributions;
  permissions: string[];
}

export interface PackageDiagnostic {
  folder: string;
  message: string;
}

export interface ApplicationDiscovery {
  applications: ApplicationManifest[];
  diagnostics: PackageDiagnostic[];
}

// A tab as an application supplies it.
export interface ApplicationTabRequest {
  id: string;
  title?: string;
  kind?: string;
  entry?: string;
  viewId?: string;
  state?: unknown;
  terminal?: { command: string; args: string[] };
}

export interface HelpItem {
  id: string;
  label: string;
  command: string;
  group: string;
  order: number;
  enabled: boolean;
}

export interface ConfirmRequest {
  title?: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger: boolean;
}

export interface ViewTheme {
  mode: "dark" | "light";
  variables: Record<string, string>;
}

// How the host acts on the main shell.
export interface HostEvents {
  onOpenTab(applicationId: string, tab: ApplicationTabRequest): void;
  onCloseTab(applicationId: string, tabId: string): void;
  onSetHelpItems(applicationId: string, items: HelpItem[]): void;
  // Settles with the user's answer; false when the dialog goes away unanswered.
  onConfirmDialog(applicationId: string, request: ConfirmRequest): Promise<boolean>;
  onError(applicationId: string, text: string): void;
  onLog(applicationId: string, text: string): void;
  onSetViewContainerTitle(applicationId: string, containerId: string, title: string): void;
  onSetViewTitle(applicationId: string, viewId: string, title: string): void;
}

// The host's operations, as the main shell uses them.
export interface ApplicationHostApi {
  start(): void;
  activate(application: ApplicationManifest): Promise<void>;
  deactivate(applicationId: string): Promise<void>;
  resumeDiscovery(): void;
  dispose(): void;
  setTheme(theme: ViewTheme): void;
  executeCommand(applicationId: string, command: string): void;
  requestTabClose(applicationId: string, tabId: string): Promise<boolean>;
  // Returns the disconnect operation; throws when the application has no runtime or the
  // frame has no window.
  connectView(applicationId: string, viewId: string, frame: HTMLIFrameElement, state: unknown): () => void;
}
