// The worker side of Notes: the view asks for the text with "load" and hands it back with
// "save"; the text lives in notes.txt in the package's folder.
import { fs } from "/sdk/fs.js";

const NOTES_FILE = "notes.txt";

export function activate(context) {
  context.views.handle("load", async () => ((await fs.exists(NOTES_FILE)) ? fs.readText(NOTES_FILE) : ""));
  context.views.handle("save", async ({ text }) => {
    await fs.writeText(NOTES_FILE, String(text ?? ""));
    context.log.info(`saved ${NOTES_FILE}`);
    return { saved: true };
  });
}

export function deactivate() {}
