// The Notes view: loads the text from the worker, saves it back on demand.
import { connectView } from "/sdk/view-api.js";

const notes = document.getElementById("notes");
const save = document.getElementById("save");
const status = document.getElementById("status");

const view = await connectView("dev.vantrel.sample.notes", "notes-editor");
try {
  notes.value = await view.request("load");
  notes.disabled = false;
  save.disabled = false;
  status.textContent = "";
} catch (error) {
  status.textContent = error.message;
}

save.addEventListener("click", async () => {
  save.disabled = true;
  try {
    await view.request("save", { text: notes.value });
    status.textContent = "Saved";
  } catch (error) {
    status.textContent = error.message;
  } finally {
    save.disabled = false;
  }
});
