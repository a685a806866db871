// Codicon icons for package pages (with the "icons.css" stylesheet).
const codiconName = /^[a-z0-9-]+$/;

export function create(name: unknown): HTMLSpanElement {
  if (typeof name !== "string" || !codiconName.test(name)) throw new TypeError("icons require a valid Codicon name");
  const icon = document.createElement("span");
  icon.classList.add("codicon", `codicon-${name}`);
  icon.setAttribute("aria-hidden", "true");
  return icon;
}

// Replaces the element's children with the icon.
export function set(element: unknown, name: unknown): void {
  if (!(element instanceof Element)) throw new TypeError("icons.set requires an Element");
  element.replaceChildren(create(name));
}

export const icons = Object.freeze({ create, set });
