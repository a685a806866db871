// The title bar's search field. It has no behaviour yet: what is typed stays in the field.
import { Glyph } from "./Glyph";
import "./SearchField.css";

export function SearchField() {
  return (
    <div className="app-bar__search">
      <Glyph name="search" size={16} />
      <input className="app-bar__search-input" type="text" aria-label="Search Vantrel" placeholder="Search" />
    </div>
  );
}
