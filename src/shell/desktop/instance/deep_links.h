// The deep-link facility: the URLs of the program's scheme this launch was opened with, and those
// that later launches hand over to the running instance. The single-instance callback passes each
// later launch's arguments on:
//
//   DeepLinks links(first_launch.args, "myscheme");
//   auto claim = claim_single_instance(first_launch, [&](InstanceLaunch later) {
//       links.open_from_args(later.args);   // its URLs reach the listener
//       on_second_instance(later);          // e.g. bring the main window forward
//   }, {});
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::shell::desktop {

// The arguments that are URLs of `scheme` (the text before the first ":" equal to it, ignoring
// case), in their order, with the scheme written in lower case.
std::vector<std::string> deep_link_urls(std::span<const std::string> args, std::string_view scheme);

// The payload of a new-URL notification: a JSON array of the URLs.
std::string deep_link_payload(std::span<const std::string> urls);

// Lives on the main loop's thread: URLs arrive there (from the single-instance callback) and the
// listener is called there.
class DeepLinks {
public:
    using Listener = std::function<void(const std::string& payload)>;

    // `args`: this launch's command line; `scheme`: the program's deep-link scheme.
    DeepLinks(std::span<const std::string> args, std::string_view scheme);

    // The URLs this launch was opened with.
    [[nodiscard]] const std::vector<std::string>& launch_urls() const { return launch_urls_; }

    // Sets the listener of URLs opened later. URLs that arrived before there was one are handed to
    // it now, in one notification.
    void listen(Listener listener);

    // A later launch's command line: its URLs of the scheme, if any, go to the listener as one
    // notification. Returns how many there were.
    std::size_t open_from_args(std::span<const std::string> args);

private:
    std::string scheme_;
    std::vector<std::string> launch_urls_;
    std::vector<std::string> pending_;
    Listener listener_;
};

}  // namespace vantrel::shell::desktop
