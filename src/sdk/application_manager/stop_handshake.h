// The main window's part of stopping an application before its package is removed: it is told
// with "application-manager://stopping" {applicationId, requestId} and answers through
// application_manager_stopped, which hands the answer to the waiting removal.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "shell/dispatch/page_events.h"
#include "packages/application/package_manager.h"

namespace vantrel::sdk::application_manager {

// Success once the main window has stopped the application; its failure text as it gave it; or
// "The application UI did not acknowledge shutdown; files were kept" when no answer came within
// the manager's wait. An answer that comes later is dropped.
boost::asio::awaitable<ErrorOr<void>> request_application_stop(packages::ApplicationPackageManager& manager,
                                                               dispatch::PageEvents& events,
                                                               std::string application_id);

}  // namespace vantrel::sdk::application_manager
