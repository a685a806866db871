/*
 * Serves a file by name from the artifacts folder of whichever session under the session root
 * holds it. http_artifact runs artifact_reply and then sets the protective headers on whatever
 * comes back, refusals included. artifact_reply checks the name, walks the session folders and
 * takes the first one where confined_regular_file resolves the name to a regular file inside that
 * session's own artifacts folder. The file is read through rt::run_blocking, and its content type
 * comes from the requested name, not from the target of a link.
 */
#include "subsystems/tov/server/http/artifacts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <system_error>

#include <fmt/format.h>

#include "base/fs/read_file.h"
#include "base/text/utf8.h"
#include "runtime/blocking.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

namespace fs = std::filesystem;
namespace http = boost::beast::http;

namespace {

bool is_folder_itself(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a folder gives false. A missing path
    // gives false too, without throwing, because ec is passed.
    return fs::is_directory(fs::symlink_status(path, ec));
}

// The session's artifacts folder, when the session folder, its ".codex" and the artifacts folder
// are folders themselves. The agent can make each of them, and a link there would carry the
// confinement below along to wherever it points. The folders above the session folder are the
// user's own and may be links.
std::optional<fs::path> own_artifacts_folder(const fs::path& session_folder) {
    const fs::path artifacts = session_artifacts_folder(session_folder);
    for (const fs::path& folder : {session_folder, artifacts.parent_path(), artifacts})
        if (!is_folder_itself(folder)) return std::nullopt;
    return artifacts;
}

// The candidate's real path, when it is a regular file that stays inside the session's
// artifacts folder (a link may point elsewhere inside it, never out of it).
std::optional<fs::path> confined_regular_file(const fs::path& session_folder, std::string_view name) {
    const auto artifacts = own_artifacts_folder(session_folder);
    if (!artifacts) return std::nullopt;
    // The name has passed artifact_name_allowed by now. That matters here, because an absolute
    // right-hand side would replace the artifacts folder in operator/ instead of extending it.
    const fs::path candidate = *artifacts / fs::path(name).lexically_normal();
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
    // Both paths are made canonical before they are compared: the folders above the session may be
    // links, and so may the file or a folder on the way to it.
    auto real_folder = fs::canonical(*artifacts, ec);
    if (ec) return std::nullopt;
    auto real_file = fs::canonical(candidate, ec);
    if (ec) return std::nullopt;
    // With the real folder /s/art, the file /s/art/a/b gives "a/b" and passes, while /s/other
    // gives "../other" and is refused.
    auto rel = real_file.lexically_relative(real_folder);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return real_file;
}

}  // namespace

bool artifact_name_allowed(std::string_view name) {
    // A NUL would end the name early for the file system, not for the content type.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    bool has_name = false;
    std::size_t start = 0;
    // Looks at each part between slashes. The last part sets start to size + 1, which ends the
    // loop, and "<=" lets a trailing slash yield one empty last part. So "a//./b" passes, "a/../b"
    // is refused at its second part, and "./" is refused because no part is a name.
    while (start <= name.size()) {
        auto slash = name.find('/', start);
        auto part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        start = slash == std::string_view::npos ? name.size() + 1 : slash + 1;
        if (part == "..") return false;
        if (!part.empty() && part != ".") has_name = true;
    }
    return has_name;
}

std::string_view artifact_content_type(std::string_view file_name) {
    auto base = file_name.substr(file_name.rfind('/') == std::string_view::npos ? 0 : file_name.rfind('/') + 1);
    auto dot = base.rfind('.');
    // A leading dot does not begin an extension: ".html" gets the fallback type, while "A.PNG" is
    // lowered to "png" and found in the table.
    if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
    auto ext = text::lower_ascii(base.substr(dot + 1));
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},   {"js", "application/javascript; charset=utf-8"},
        {"json", "application/json"},         {"png", "image/png"},
        {"jpg", "image/jpeg"},                {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},                 {"svg", "image/svg+xml"},
        {"webp", "image/webp"},               {"txt", "text/plain; charset=utf-8"}};
    for (auto [e, type] : kTypes)
        if (e == ext) return type;
    return "application/octet-stream";
}

namespace {

boost::asio::awaitable<HttpResponse> artifact_reply(std::string name) {
    if (!text::is_valid_utf8(name))
        co_return text_response(http::status::bad_request, "Invalid URL: Invalid UTF-8 in `artifact`");
    if (!artifact_name_allowed(name)) co_return text_response(http::status::bad_request, "invalid artifact path");
    const auto root = agent_session_root();
    std::error_code ec;
    fs::directory_iterator listing(root, ec);
    if (ec)
        co_return text_response(http::status::bad_request,
                                fmt::format("failed to inspect session artifact root {}: {}", root.string(),
                                            Error::from_errno(ec.value()).message));
    std::optional<fs::path> found;
    // The first match wins, in the unspecified order of a directory listing, so a name that two
    // sessions hold may be served from either.
    for (auto it = listing; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if ((found = confined_regular_file(it->path(), name))) break;
    }
    if (!found) co_return text_response(http::status::bad_request, "artifact not found");
    // The job owns a copy of the path and so does not depend on this coroutine's locals.
    std::function<ErrorOr<std::string>()> job = [path = *found] { return vantrel::fs::read_file(path); };
    auto bytes = co_await rt::run_blocking(std::move(job));
    if (!bytes) {
        auto reason = bytes.error().message.starts_with("Join error") ? std::string("background task failed")
                                                                       : bytes.error().message;
        co_return text_response(http::status::not_found, "artifact not found: " + reason);
    }
    co_return make_response(http::status::ok, artifact_content_type(name), std::move(*bytes));
}

}  // namespace

boost::asio::awaitable<HttpResponse> http_artifact(std::string name) {
    HttpResponse response = co_await artifact_reply(std::move(name));
    response.set("Content-Security-Policy", kArtifactContentSecurityPolicy);
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", kArtifactReferrerPolicy);
    co_return response;
}

}  // namespace vantrel::tov
