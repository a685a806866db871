// The URL pattern of a remote context: "<scheme>://<host>[:<port>][<path>][?<query>][#<fragment>]",
// each part a glob ("*" any run of characters). A path that is absent, empty or "/", and a
// query or fragment that is absent or empty, match anything, and so does an absent port:
// "https://*" admits every page served over HTTPS. Remote contexts are web pages: a pattern of
// another scheme matches nothing.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::capabilities {

class RemoteUrlPattern {
public:
    static ErrorOr<RemoteUrlPattern> parse(std::string_view text);

    // Whether a web page's URL matches, read as web_url.h reads it; a text that is no http or
    // https URL never does.
    [[nodiscard]] bool matches(std::string_view url) const;
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    RemoteUrlPattern() = default;

    std::string text_;
    std::string scheme_;
    std::string host_;
    std::string port_ = "*";
    std::string path_ = "*";
    std::string query_ = "*";
    std::string fragment_ = "*";
};

}  // namespace vantrel::capabilities
