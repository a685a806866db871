// The SDK methods that become one native command each, with the arguments that command gets.
// The methods the page serves itself (confirmation, Help items, terminal tabs, windows) are the
// application host's.

// "request": {applicationId, request: payload}; "spread": {applicationId} with the payload's own
// members (the application id always the caller's); "application": {applicationId} alone;
// "none": no arguments; a function: arguments built from the payload.
type ArgumentShape =
  | "request"
  | "spread"
  | "application"
  | "none"
  | ((applicationId: string, payload: Record<string, unknown>) => Record<string, unknown>);

interface NativeMethod {
  command: string;
  shape: ArgumentShape;
}

const NATIVE_METHODS: Record<string, NativeMethod> = {
  "fs.readText": { command: "application_fs_read_text", shape: "request" },
  "fs.writeText": { command: "application_fs_write_text", shape: "request" },
  "fs.exists": { command: "application_fs_exists", shape: "request" },
  "fs.readDir": { command: "application_fs_read_dir", shape: "request" },
  "fs.mkdir": { command: "application_fs_mkdir", shape: "request" },
  "fs.rename": { command: "application_fs_rename", shape: "request" },
  "fs.removeDir": { command: "application_fs_remove_dir", shape: "request" },
  "fs.open": { command: "application_fs_open", shape: "request" },
  "fs.openInCode": { command: "application_fs_open_in_code", shape: "request" },
  "fs.codeAvailable": { command: "application_fs_code_available", shape: "application" },
  "fs.getLocalAppPath": { command: "application_fs_data_local_path", shape: "application" },
  "storage.read": {
    command: "application_storage_read",
    shape: (applicationId, payload) => ({ applicationId, key: payload.key }),
  },
  "storage.write": {
    command: "application_storage_write",
    shape: (applicationId, payload) => ({ applicationId, key: payload.key, value: payload.value ?? null }),
  },
  "secrets.protect": { command: "application_secrets_protect", shape: "spread" },
  "secrets.reveal": { command: "application_secrets_reveal", shape: "spread" },
  "secrets.revealSystem": { command: "application_secrets_reveal_system", shape: "spread" },
  "secrets.remove": { command: "application_secrets_remove", shape: "spread" },
  "http.request": { command: "application_http_request", shape: "request" },
  "http.probe": { command: "application_http_probe", shape: "request" },
  "dialog.open": { command: "application_dialog_open", shape: "request" },
  "shortcut.createDesktop": { command: "application_shortcut_create_desktop", shape: "request" },
  "window.exists": { command: "application_window_exists", shape: "spread" },
  "window.close": { command: "application_window_close", shape: "spread" },
  "window.focus": { command: "application_window_focus", shape: "spread" },
  "tray.setItems": { command: "application_tray_set_items", shape: "request" },
  "process.run": { command: "application_process_run", shape: "request" },
  "process.write": { command: "application_process_write", shape: "spread" },
  "process.stop": { command: "application_process_stop", shape: "spread" },
  "notification.show": { command: "application_notification_show", shape: "request" },
  "os.getPlatform": { command: "application_os_platform", shape: "none" },
  // Makes the package manager announce a change, upon which the shell discovers again; refused
  // while an application is being removed.
  "appbar.refresh": { command: "application_manager_refresh", shape: "none" },
};

export interface NativeCall {
  command: string;
  // Undefined when the command takes no arguments.
  args?: Record<string, unknown>;
}

// The native call of an SDK method, or undefined when the method is not one of the table's.
export function nativeCall(applicationId: string, method: string, payload: unknown): NativeCall | undefined {
  if (!Object.hasOwn(NATIVE_METHODS, method)) return undefined;
  const { command, shape } = NATIVE_METHODS[method];
  const members = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
  switch (shape) {
    case "request":
      return { command, args: { applicationId, request: payload } };
    case "spread":
      return { command, args: { ...members, applicationId } };
    case "application":
      return { command, args: { applicationId } };
    case "none":
      return { command };
    default:
      return { command, args: shape(applicationId, members) };
  }
}
