// One running instance per user. The first launch listens on a Unix socket in the private
// folder; every later launch hands its arguments and working folder to it and ends.
//
//   auto claim = claim_single_instance(launch, on_second_instance, {});
//   if (!claim) { log; carry on alone }            // the socket could not be set up
//   else if (!claim->first()) return 0;             // handed over: this launch is done
//   else keep claim->listener for the life of the program
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <glib.h>

#include "base/error.h"
#include "shell/desktop/instance/instance_listener.h"
#include "shell/desktop/instance/launch_message.h"

namespace vantrel::shell::desktop {

struct SingleInstanceOptions {
    std::string program;           // names the private folder
    std::filesystem::path folder;  // empty: private_folder(program); otherwise made private the same way
    std::string socket_name = "instance.sock";
    std::chrono::milliseconds hand_over_time_limit{5000};
    GMainContext* context = nullptr;  // where the first instance listens; null: the default context
};

struct SingleInstanceClaim {
    std::unique_ptr<InstanceListener> listener;  // set in the first instance only
    [[nodiscard]] bool first() const { return listener != nullptr; }
};

// `launch` is this launch (sent when another instance runs); `on_second_instance` is called in the
// first instance, on its context, with each later launch. A socket file that nothing listens on
// is replaced. Two launches at the same moment are serialised by a lock file beside the socket.
ErrorOr<SingleInstanceClaim> claim_single_instance(const InstanceLaunch& launch,
                                                   InstanceListener::OnLaunch on_second_instance,
                                                   const SingleInstanceOptions& options);

// This process's launch: its arguments and its working folder.
InstanceLaunch current_launch(int argc, const char* const* argv);

}  // namespace vantrel::shell::desktop
