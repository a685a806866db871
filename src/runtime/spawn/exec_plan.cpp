/*
 * Turns a spawn request into the strings that exec needs, and refuses input that C strings cannot
 * carry. make_exec_plan validates the texts, builds argv, then the environment, and last the
 * candidates, because a search on the child's PATH reads the finished environment. path_candidates
 * expands such a PATH into full paths, while a search on our own PATH leaves the bare name as the
 * only candidate. The plan owns its strings, and c_string_array makes the pointer arrays over such
 * vectors.
 */
#include "runtime/spawn/exec_plan.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::process::detail {

namespace {

constexpr std::string_view default_path = "/bin:/usr/bin";

using Variables = std::vector<std::pair<std::string, std::string>>;

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A name with '=' would be split elsewhere by the child: name "A=B" with value "c" becomes
// "A=B=c", which reads as A with value "B=c".
ErrorOr<void> check_variable(std::string_view name, std::string_view value) {
    if (name.empty() || name.find('=') != std::string_view::npos || has_nul(name))
        return make_error(fmt::format("invalid environment variable name `{}`", name));
    if (has_nul(value))
        return make_error(fmt::format("the value of environment variable `{}` contains a NUL byte", name));
    return {};
}

Variables parent_environment() {
    Variables vars;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto eq = text.find('=');
        // Entries with no '=' or with an empty name are dropped, so the child does not inherit
        // them. The split is at the first '=', so "A=b=c" gives A and "b=c".
        if (eq == std::string_view::npos || eq == 0) continue;
        vars.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
    return vars;
}

// Overwrites the first entry of that name in place, so when a list names a variable twice the
// later value wins.
void set_variable(Variables& vars, const std::string& name, const std::string& value) {
    const auto it = std::find_if(vars.begin(), vars.end(), [&](const auto& v) { return v.first == name; });
    if (it != vars.end()) {
        it->second = value;
    } else {
        vars.emplace_back(name, value);
    }
}

ErrorOr<Variables> child_environment(const SpawnSpec& what) {
    Variables vars;
    if (what.env_replace) {
        for (const auto& [name, value] : *what.env_replace) {
            TRY(check_variable(name, value));
            set_variable(vars, name, value);
        }
    } else {
        vars = parent_environment();
    }
    // Unsetting comes before setting, so a name found in both lists ends up set.
    for (const auto& name : what.env_unset) {
        TRY(check_variable(name, ""));
        std::erase_if(vars, [&](const auto& v) { return v.first == name; });
    }
    for (const auto& [name, value] : what.env_set) {
        TRY(check_variable(name, value));
        set_variable(vars, name, value);
    }
    return vars;
}

// Whether the child's PATH can differ from ours: then the lookup uses the child's.
bool child_decides_path(const SpawnSpec& what) {
    const auto names_path = [](const auto& name) { return name == "PATH"; };
    // Naming PATH is enough, even when the value equals ours, and a replacement environment counts
    // even when it is empty.
    return what.env_replace || std::ranges::any_of(what.env_unset, names_path) ||
           std::ranges::any_of(what.env_set, [&](const auto& v) { return names_path(v.first); });
}

std::string child_search_path(const Variables& child_env) {
    for (const auto& [name, value] : child_env)
        if (name == "PATH") return value;
    return std::string(default_path);
}

}  // namespace

ErrorOr<ExecPlan> make_exec_plan(const SpawnSpec& what) {
    // exec reads C strings, so an embedded NUL would silently cut the text short.
    if (has_nul(what.program) || (what.arg0 && has_nul(*what.arg0)))
        return make_error("the program name contains a NUL byte");
    for (const auto& arg : what.args)
        if (has_nul(arg)) return make_error("a program argument contains a NUL byte");
    if (what.cwd && has_nul(what.cwd->native())) return make_error("the working folder contains a NUL byte");

    ExecPlan plan;
    plan.argv.reserve(what.args.size() + 1);
    plan.argv.push_back(what.arg0.value_or(what.program));
    plan.argv.insert(plan.argv.end(), what.args.begin(), what.args.end());

    const Variables env = TRY(child_environment(what));
    plan.env.reserve(env.size());
    for (const auto& [name, value] : env) plan.env.push_back(name + "=" + value);

    // An empty program also skips the search: joined to a PATH folder it would name the folder
    // itself, such as "/bin/".
    if (what.program.empty() || what.program.find('/') != std::string::npos) {
        plan.candidates.push_back(what.program);
    } else if (child_decides_path(what)) {
        plan.search = ExecPlan::Search::child_path;
        plan.candidates = path_candidates(what.program, child_search_path(env));
    } else {
        plan.search = ExecPlan::Search::our_path;
        plan.candidates.push_back(what.program);
    }
    return plan;
}

// With program "ls", the path "/bin::/opt/" gives "/bin/ls", "./ls" and "/opt/ls". The loop ends
// after the piece with no colon behind it, so an empty path or a trailing colon still yields
// "./ls".
std::vector<std::string> path_candidates(const std::string& program, std::string_view path) {
    std::vector<std::string> candidates;
    for (;;) {
        const auto colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        if (dir.empty()) dir = ".";  // an empty PATH entry is the working folder
        std::string candidate(dir);
        if (candidate.back() != '/') candidate += '/';
        candidate += program;
        candidates.push_back(std::move(candidate));
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return candidates;
}

// The default applies only when PATH is unset; a PATH that is set but empty is returned as empty.
std::string our_search_path() {
    const char* path = std::getenv("PATH");
    return path ? std::string(path) : std::string(default_path);
}

// The pointers lead into the strings' own buffers, so adding to the vector afterwards can leave
// them dangling.
std::vector<char*> c_string_array(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace vantrel::process::detail
