// While a splitter is dragged, the whole document shows the splitter's cursor and text cannot be
// selected. Returns the operation that puts both back as they were.
export function holdDragCursor(cursor: string): () => void {
  const style = document.body.style;
  const before = { cursor: style.cursor, userSelect: style.userSelect };
  style.cursor = cursor;
  style.userSelect = "none";
  return () => {
    style.cursor = before.cursor;
    style.userSelect = before.userSelect;
  };
}
