// The applications that a search text finds: those whose name or id contains it, ignoring case
// and surrounding spaces; an empty text finds all.
import type { InstalledApplication } from "./settings_types";

export function matchApplications(applications: readonly InstalledApplication[], query: string): InstalledApplication[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === "") return [...applications];
  return applications.filter(
    (application) =>
      application.name.toLocaleLowerCase().includes(needle) || application.id.toLocaleLowerCase().includes(needle),
  );
}
