// A glyph of the icon font, centred at the given size, hidden from assistive technology.
export function Glyph({ name, size }: { name: string; size: number }) {
  return (
    <span
      className={`codicon codicon-${name}`}
      style={{ fontSize: size, width: size, height: size, lineHeight: `${size}px`, textAlign: "center" }}
      aria-hidden="true"
    />
  );
}
