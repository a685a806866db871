/*
 * Finds the route for a method and path by walking kRoutes in order. The path is compared first
 * and the method second, so a known path with the wrong method is told apart from an unknown one.
 * The first route whose path fits settles the answer.
 */
#include "subsystems/tov/server/http/router.h"

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

namespace {

// Matches `path` against a pattern; fills `param` for a "{...}" segment.
bool path_matches(std::string_view pattern, std::string_view path, std::string& param) {
    while (true) {
        // Both must run out together: "/api/ifs" does not take "/api/ifs/", because a "/" is left
        // over.
        if (pattern.empty() || path.empty()) return pattern.empty() && path.empty();
        if (pattern.front() != '/' || path.front() != '/') return false;
        pattern.remove_prefix(1);
        path.remove_prefix(1);
        auto pseg = pattern.substr(0, pattern.find('/'));
        auto seg = path.substr(0, path.find('/'));
        if (pseg.starts_with("{")) {
            if (seg.empty()) return false;
            // Segments are split before decoding, so an encoded "%2F" stays inside its segment and
            // becomes a slash only in `param`.
            param = text::percent_decode(seg);  // raw bytes: the handler checks them
        } else if (pseg != seg) {
            return false;
        }
        pattern.remove_prefix(pseg.size());
        path.remove_prefix(seg.size());
    }
}

}  // namespace

RouteMatch match_route(http::verb method, std::string_view path) {
    RouteMatch m;
    for (const auto& route : kRoutes) {
        // Fresh for each route, since a pattern that fails at a later segment may already have
        // filled it.
        std::string param;
        if (!path_matches(route.path, path, param)) continue;
        bool head = method == http::verb::head && route.method == http::verb::get;
        if (route.method == method || head) {
            m.outcome = RouteMatch::Outcome::found;
            m.id = route.id;
            m.param = std::move(param);
            m.head = head;
            m.socket = route.socket;
            return m;
        }
        m.outcome = RouteMatch::Outcome::method_not_allowed;
        m.allow = route.method == http::verb::get ? "GET,HEAD" : std::string(http::to_string(route.method));
        // Routes never overlap, so no other route can take this path.
        return m;
    }
    // No path fitted, so the default outcome, not_found, stands.
    return m;
}

}  // namespace vantrel::tov
