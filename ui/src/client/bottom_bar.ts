// Fills the splash page's bottom bar: the title, then the release text, each from its page
// command and each set as text. An empty release text falls back to "Version " and the
// application's version. A refused or failed call ends the fill there, leaving the fields not
// yet filled empty; a missing field skips its step.
import { appVersion, invoke } from "../vantrel";

export async function fillBottomBar(doc: Document): Promise<void> {
  const title = doc.getElementById("system-text");
  if (title) title.textContent = await invoke<string>("get_system_text");
  const version = doc.getElementById("version");
  if (version) {
    const release = await invoke<string>("get_version");
    version.textContent = release ? release : `Version ${await appVersion()}`;
  }
}
