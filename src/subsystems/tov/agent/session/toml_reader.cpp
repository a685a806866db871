/*
 * Parses the text with toml++ and copies the resulting tree, node by node, into a JSON value.
 * Parser exceptions are caught here and returned as errors.
 */
#include "subsystems/tov/agent/session/toml_reader.h"

#include <sstream>
#include <string>

#include <fmt/format.h>
#include <toml++/toml.h>

namespace vantrel::tov {

namespace {

// T must be the node's actual type, since as<T>() gives null for another one; to_value picks it
// from node.type().
template <class T>
std::string toml_form(const toml::node& node) {
    std::ostringstream text;
    text << *node.as<T>();
    return text.str();
}

// Calls itself for the members of tables and arrays, so the depth of the calls follows the nesting
// of the document.
json::Value to_value(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table: {
        json::Value object = json::Value::object();
        for (const auto& [key, member] : *node.as_table()) object[std::string(key.str())] = to_value(member);
        return object;
    }
    case toml::node_type::array: {
        json::Value array = json::Value::array();
        for (const toml::node& item : *node.as_array()) array.push_back(to_value(item));
        return array;
    }
    case toml::node_type::string:
        return node.as_string()->get();
    case toml::node_type::integer:
        return node.as_integer()->get();
    case toml::node_type::floating_point:
        return node.as_floating_point()->get();
    case toml::node_type::boolean:
        return node.as_boolean()->get();
    // JSON has no date or time type. The time 07:32:00 becomes the string "07:32:00", and the TOML
    // writer then writes it in quotes, so its type does not survive a round trip.
    case toml::node_type::date:
        return toml_form<toml::date>(node);
    case toml::node_type::time:
        return toml_form<toml::time>(node);
    case toml::node_type::date_time:
        return toml_form<toml::date_time>(node);
    // Not reached for the value kinds a TOML document can hold, all of which have a case above.
    default:
        return nullptr;
    }
}

}  // namespace

ErrorOr<json::Value> parse_session_config_toml(std::string_view text) {
    try {
        const toml::table document = toml::parse(text);
        return to_value(document);
    } catch (const toml::parse_error& error) {
        const auto& at = error.source().begin;
        return make_error(fmt::format("TOML parse error at line {}, column {}: {}", at.line, at.column,
                                      error.description()));
    }
}

}  // namespace vantrel::tov
