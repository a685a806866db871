// Shows, as text, the server address that the client refused to open.
import { invoke } from "../vantrel";

export async function showRefusedAddress(doc: Document): Promise<void> {
  const address = doc.getElementById("address");
  if (address) address.textContent = await invoke<string>("get_win_url");
}
