// The main window's page: the one sender that hands a package's page its connection (a view's
// port and theme, a worker frame's start and the messages for its worker).
export const MAIN_PAGE_ORIGIN = "vantrel-app://localhost";

// True when `event` was posted to `page` by its parent frame and that parent is the main window's
// page. The parent alone is not enough: a page of another package can frame this one.
export function fromMainPage(event: MessageEvent, page: Window = window): boolean {
  return event.source === page.parent && event.origin === MAIN_PAGE_ORIGIN;
}
