// The installed applications with a search field, each with its Uninstall button.
import { matchApplications } from "./application_search";
import { ApplicationCard } from "./ApplicationCard";
import type { InstalledApplications } from "./use_installed_applications";

function Results({ installed }: { installed: InstalledApplications }) {
  const { applications, busy, query, uninstall } = installed;
  const matches = matchApplications(applications, query);
  if (matches.length === 0) {
    return (
      <p className="settings-applications__empty">
        {applications.length > 0 ? "No applications match your search." : "No applications found."}
      </p>
    );
  }
  return (
    <ul className="settings-applications__list" aria-label="Applications">
      {matches.map((application) => (
        <ApplicationCard
          key={application.folder}
          application={application}
          busy={busy}
          onUninstall={() => void uninstall(application)}
        />
      ))}
    </ul>
  );
}

export function ApplicationsSection({ installed }: { installed: InstalledApplications }) {
  return (
    <section className="settings-applications" aria-label="Applications">
      <div className="settings-applications__header">
        <div className="settings-applications__heading">
          <h2 className="settings-applications__title">Applications</h2>
          <p className="settings-applications__note">Saved application data is kept when uninstalling.</p>
        </div>
        <input
          type="search"
          className="settings-applications__search"
          aria-label="Search applications by name or ID"
          placeholder="Search applications..."
          value={installed.query}
          onChange={(event) => installed.setQuery(event.target.value)}
        />
      </div>
      {installed.error && (
        <div className="settings-alert" role="alert">
          {installed.error}
        </div>
      )}
      <div className="settings-applications__results" role="region" aria-label="Application search results" tabIndex={0}>
        <Results installed={installed} />
      </div>
    </section>
  );
}
