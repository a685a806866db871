import { ProductMark } from "./ProductMark";
import "./EmptyWorkspace.css";

export function EmptyWorkspace() {
  return (
    <div className="empty-workspace">
      <ProductMark size={192} label="No open tabs" />
    </div>
  );
}
