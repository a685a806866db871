// A glyph of the icon font, centred at the given size, hidden from assistive technology.
export function Glyph({ name, size }: { name: string; size: number }) {
  return <span className={`codicon codicon-${name}`} style={{ fontSize: size }} aria-hidden="true" />;
}
