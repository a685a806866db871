// The applications' view containers as the workbench shows them, derived from the manifests.
import type {
  ApplicationManifest,
  CommandContribution,
  ViewContainerContribution,
  ViewContribution,
} from "../application/host_types";

export interface CatalogView extends ViewContribution {
  actions: CommandContribution[];
}

export interface CatalogContainer extends ViewContainerContribution {
  applicationId: string;
  applicationName: string;
  key: string;
  views: CatalogView[];
}

export interface ApplicationCatalog {
  applications: ApplicationManifest[];
  viewContainers: CatalogContainer[];
}

export const containerKey = (applicationId: string, containerId: string) => `${applicationId}:${containerId}`;
export const viewKey = (container: CatalogContainer, viewId: string) => `${container.key}:${viewId}`;

function viewsOf(application: ApplicationManifest, containerId: string): CatalogView[] {
  const { commands, views, menus } = application.contributes;
  return views
    .filter((view) => view.container === containerId)
    .map((view) => ({
      ...view,
      actions: menus["view/title"]
        .filter((entry) => entry.view === view.id)
        .flatMap((entry) => commands.filter((command) => command.command === entry.command).slice(0, 1))
        .map(({ command, title, icon }) => ({ command, title, icon })),
    }));
}

export function buildCatalog(applications: ApplicationManifest[]): ApplicationCatalog {
  const viewContainers = applications.flatMap((application) =>
    application.contributes.viewContainers.map((container) => ({
      id: container.id,
      title: container.title,
      location: container.location,
      icon: container.icon,
      applicationId: application.id,
      applicationName: application.name,
      key: containerKey(application.id, container.id),
      views: viewsOf(application, container.id),
    })),
  );
  return { applications, viewContainers };
}

export function findViewContainer(catalog: ApplicationCatalog, key: string): CatalogContainer | undefined {
  return catalog.viewContainers.find((container) => container.key === key);
}

export function findApplication(catalog: ApplicationCatalog, applicationId: string): ApplicationManifest | undefined {
  return catalog.applications.find((application) => application.id === applicationId);
}
