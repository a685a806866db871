/*
 * Ties two command names to their handlers in a constant table, both rows with the same callers
 * and permission.
 */
#include "sdk/http/commands.h"

#include "sdk/callers.h"
#include "sdk/http/handlers.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission http_request{permission};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::request>("application_http_request", callers, http_request),
    command<&handlers::probe>("application_http_probe", callers, http_request),
};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::http
