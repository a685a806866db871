// The region beside the application bar that shows the selected left container; collapsed to
// no width while none is selected.
import type { ReactNode } from "react";

const DEFAULT_WIDTH = 400;

export function LeftContainerRegion({ children }: { children: ReactNode }) {
  const open = children !== null && children !== undefined && children !== false;
  return (
    <div className="left-container-region" style={{ width: open ? DEFAULT_WIDTH : 0 }}>
      {children}
    </div>
  );
}
