// Which form an entry has, and the URLs its page is loaded from.
#include "sdk/window/entry_url.h"

#include <gtest/gtest.h>

#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {
namespace {

// Puts the form in front of the value, so that one text comparison checks both which alternative
// was chosen and what it holds.
std::string describe(const WindowEntry& entry) {
    if (const auto* package = std::get_if<PackageEntry>(&entry)) return "package:" + package->path;
    if (const auto* local = std::get_if<LocalEntry>(&entry)) return "local:" + local->path.string();
    return "web:" + std::get<WebEntry>(entry).url;
}

TEST(WindowEntryForm, PackageLocalAndWebEntriesAndTheRest) {
    const std::string invalid_relative = "invalid window URL: relative URL without a base";
    const std::string refused = "connections to port 4875 on a loopback address are not allowed";
    struct Case {
        std::string_view entry;
        std::string form;  // or the refusal
    };
    const Case cases[] = {
        {"./index.html", "package:index.html"},
        {".\\pages\\a b.html", "package:pages/a b.html"},
        {"./", "package:"},
        {"./a?b#c", "package:a?b#c"},  // no query or fragment in a package path
        {"./dir/", "package:dir/"},
        {"/srv/page.html", "local:/srv/page.html"},
        {"file:///srv/a%20b.html", "local:/srv/a b.html"},
        {"file://localhost/srv/page.html", "local:/srv/page.html"},
        {"file://server/srv/page.html", std::string(texts::not_local_file_url)},
        {"https://example.com/app", "web:https://example.com/app"},
        {"HTTPS://example.com/app", "web:https://example.com/app"},
        {"http://127.0.0.1:8080/x?y=1", "web:http://127.0.0.1:8080/x?y=1"},
        // Never the local server's port on the loopback interface.
        {"http://127.0.0.1:4875/api/pco?cmd=id&wait=true", refused},
        {"http://localhost:4875/", refused},
        {"HTTPS://[::1]:4875", refused},
        {"http://2130706433:4875/", refused},
        {"http://127.1:4875/", refused},
        {"http://0.0.0.0:4875/", refused},
        {"http://sub.localhost.:4875/", refused},
        {"http://localhost:4876/", "web:http://localhost:4876/"},
        {"http://example.com:4875/", "web:http://example.com:4875/"},
        {"index.html", invalid_relative},
        {".", invalid_relative},
        {"ftp://example.com/a", std::string(texts::unsupported_entry)},
        {"mailto:someone@example.com", std::string(texts::unsupported_entry)},
        {"vantrel-app://localhost/index.html", std::string(texts::unsupported_entry)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto got = classify_entry(c.entry);
        EXPECT_EQ(got ? describe(*got) : got.error().message, c.form);
    }
    // A web URL that does not parse names the parser's reason.
    const auto no_host = classify_entry("https://");
    ASSERT_FALSE(no_host);
    // The text after the prefix is the parser's own, so just the prefix is fixed here.
    EXPECT_TRUE(no_host.error().message.starts_with("invalid window URL: ")) << no_host.error().message;
}

TEST(WindowEntryUrl, EveryByteButLettersAndDigitsIsEncoded) {
    struct Case {
        std::string_view application;
        std::string_view path;
        std::string_view url;
    };
    // The application id appears twice: as it is for the host, and encoded as the first path
    // segment, where its dots become %2E. Slashes in a package path stay and keep dividing it,
    // even when doubled or at the end. "é" is encoded byte by byte as %C3%A9.
    const Case cases[] = {
        {"dev.vantrel.notes", "index.html", "vantrel-ui://dev.vantrel.notes/dev%2Evantrel%2Enotes/index%2Ehtml"},
        {"a", "pages/a b.html", "vantrel-ui://a/a/pages/a%20b%2Ehtml"},
        {"a", "q?x#y", "vantrel-ui://a/a/q%3Fx%23y"},
        {"a", "dir//x/", "vantrel-ui://a/a/dir//x/"},
        {"a", "\u00e9-_~", "vantrel-ui://a/a/%C3%A9%2D%5F%7E"},
    };
    for (const auto& c : cases) EXPECT_EQ(package_entry_url(c.application, c.path), c.url);

    // Unlike a package path, a local path becomes a single segment, so its slashes are encoded
    // too.
    EXPECT_EQ(local_entry_url("app.one", "/srv/My Pages/index.html"),
              "asset://app.one/%2Fsrv%2FMy%20Pages%2Findex%2Ehtml");
    // The byte FF is not valid UTF-8. It is replaced by U+FFFD, whose three bytes are EF BF BD,
    // before the encoding.
    EXPECT_EQ(local_entry_url("a", std::string("/x/\xff.html")), "asset://a/%2Fx%2F%EF%BF%BD%2Ehtml");
}

}  // namespace
}  // namespace vantrel::sdk::window
