// The module worker that runs one application package's main script. For now it only answers
// that it is alive; the application host fills it in.
self.addEventListener("message", (event: MessageEvent) => {
  if (event.data?.type === "ping") self.postMessage({ type: "pong" });
});

export {};
