// The request records that serve both as a "/ws" request payload and as an HTTP query
// string or JSON body.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "base/json/reader.h"
#include "base/json/value.h"

namespace vantrel::tov {

// Declares plain request records and, for each, a table that ties JSON keys to members and says
// whether a key is required, optional or has a default. The records hold data only; the tables are
// what the JSON reader works from. A new member therefore needs an entry in its table as well, or
// it is not filled from the input. Optional members tell a missing key from an empty value, while
// defaulted ones do not.
struct Info {
    std::optional<std::string> cookie;
    std::optional<std::string> cmd;
    std::optional<bool> wait;
};

// No key is required, so code using this record must handle each member being absent. For `edit`,
// open_remote_file looks at presence and not at the value, so an explicit false still asks for
// edit mode.
struct FileQuery {
    std::optional<std::string> file;
    std::optional<std::string> host;
    std::optional<std::string> cookie;
    std::optional<bool> edit;
    std::optional<std::string> cmd;
    std::optional<bool> wait;
};

// Only `kind` must be given; `path` and `node` are empty strings when left out.
struct IfsPost {
    std::string kind;
    std::string path;
    std::string node;
};

// The input of download_stream_file, where `path` is the local target and `file` the remote
// source.
struct IfsDownload {
    std::string path;
    std::string file;
    std::string host;
    std::string cookie;
};

// `content` is kept as a JSON value, so it need not be a string.
struct IfsSave {
    std::string path;
    json::Value content;
};

// Has the same members as IfsSave but is a type of its own, so a handler can tell the two requests
// apart by type.
struct IfsSaveRaw {
    std::string path;
    json::Value content;
};

struct IfsRemove {
    std::string path;
};

struct ServerPost {
    std::string url;
    std::string title;
};

}  // namespace vantrel::tov

namespace vantrel::json {

// The tables stand after the records because pointers to members need the complete types.
template <>
struct Record<tov::Info> {
    static constexpr std::string_view name = "Info";
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(optional("cookie", &tov::Info::cookie),
                                                   optional("cmd", &tov::Info::cmd),
                                                   optional("wait", &tov::Info::wait));
};

template <>
struct Record<tov::FileQuery> {
    static constexpr std::string_view name = "FileQuery";
    static constexpr bool array_form = true;
    // The key strings are the names senders use; renaming a member must leave its string alone.
    static constexpr auto fields = std::make_tuple(
        optional("file", &tov::FileQuery::file), optional("host", &tov::FileQuery::host),
        optional("cookie", &tov::FileQuery::cookie), optional("edit", &tov::FileQuery::edit),
        optional("cmd", &tov::FileQuery::cmd), optional("wait", &tov::FileQuery::wait));
};

template <>
struct Record<tov::IfsPost> {
    static constexpr std::string_view name = "IfsPost";
    static constexpr bool array_form = true;
    // The input {"kind":"x"} is enough and gives "" for both other members.
    static constexpr auto fields = std::make_tuple(required("kind", &tov::IfsPost::kind),
                                                   defaulted("path", &tov::IfsPost::path, ""),
                                                   defaulted("node", &tov::IfsPost::node, ""));
};

template <>
struct Record<tov::IfsDownload> {
    static constexpr std::string_view name = "IfsDownload";
    static constexpr bool array_form = true;
    // Missing `file`, `host` or `cookie` does not fail the read, so empty strings can reach the
    // download.
    static constexpr auto fields = std::make_tuple(
        required("path", &tov::IfsDownload::path), defaulted("file", &tov::IfsDownload::file, ""),
        defaulted("host", &tov::IfsDownload::host, ""), defaulted("cookie", &tov::IfsDownload::cookie, ""));
};

template <>
struct Record<tov::IfsSave> {
    static constexpr std::string_view name = "IfsSave";
    static constexpr bool array_form = true;
    static constexpr auto fields =
        std::make_tuple(required("path", &tov::IfsSave::path), required("content", &tov::IfsSave::content));
};

template <>
struct Record<tov::IfsSaveRaw> {
    static constexpr std::string_view name = "IfsSaveRaw";
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(required("path", &tov::IfsSaveRaw::path),
                                                   required("content", &tov::IfsSaveRaw::content));
};

template <>
struct Record<tov::IfsRemove> {
    static constexpr std::string_view name = "IfsRemove";
    static constexpr bool array_form = true;
    // Even a single field is wrapped in a tuple, to keep the shape of the other tables.
    static constexpr auto fields = std::make_tuple(required("path", &tov::IfsRemove::path));
};

template <>
struct Record<tov::ServerPost> {
    static constexpr std::string_view name = "ServerPost";
    static constexpr bool array_form = true;
    static constexpr auto fields =
        std::make_tuple(required("url", &tov::ServerPost::url), required("title", &tov::ServerPost::title));
};

}  // namespace vantrel::json
