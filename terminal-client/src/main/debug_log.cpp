/*
 * Starts file logging in a fixed order: settle the filter variable, make the folders, open the
 * file, build the filter, install the loggers. Two spdlog loggers share one sink and therefore one
 * file: the program's own, which passes every level, and a nameless default logger for libraries,
 * limited to the filter's most verbose level. A failing step returns a DebugLogFailure whose kind
 * lets the caller choose how to end.
 */
#include "main/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "main/debug_rendering.h"
#include "main/log_line_sink.h"
#include "main/trace_log.h"

namespace tuiostrel {

namespace {

namespace fs = std::filesystem;
using Failure = DebugLogFailure;

std::unexpected<Failure> failure(Failure::Kind kind, vantrel::Error error) {
    return std::unexpected(Failure{kind, std::move(error)});
}

// When `folder` cannot be inspected (it does not exist), creates it and every missing parent,
// each 0700. Whatever exists is left as it is: a file where a folder belongs makes the creation
// below it fail.
vantrel::ErrorOr<void> create_folder(const fs::path& folder) {
    struct stat info{};
    if (::stat(folder.c_str(), &info) == 0) return {};
    // Parents are made first. The comparison stops the recursion at the root, whose parent path is
    // itself; a relative path stops when no parent is left.
    if (folder.has_parent_path() && folder.parent_path() != folder) TRY(create_folder(folder.parent_path()));
    // EEXIST counts as success, since another process may have made the folder after the stat
    // above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(vantrel::Error::from_errno(errno));
    return {};
}

// The variable keeps a value that is valid text; otherwise it becomes "trace".
std::string settle_filter_variable() {
    // getenv and setenv need a terminated string, which a string_view does not promise.
    std::string name(kLogFilterVariable);
    const char* value = std::getenv(name.c_str());
    if (value != nullptr && vantrel::text::is_valid_utf8(value)) return value;
    ::setenv(name.c_str(), "trace", 1);
    return "trace";
}

}  // namespace

fs::path debug_log_folder(const fs::path& data_home) { return data_home / "ostrelterm" / "log"; }

std::string debug_log_file_name(std::chrono::system_clock::time_point when) { return local_timestamp(when) + ".log"; }

std::expected<fs::path, DebugLogFailure> start_debug_log(const DebugLogOptions& options) {
    std::string filter_text = settle_filter_variable();
    fs::path home = options.data_home ? *options.data_home : vantrel::paths::data_home();
    std::string name = debug_log_file_name(options.now);
    fs::path folder = debug_log_folder(home);
    if (auto made = create_folder(folder.parent_path()); !made)
        return failure(Failure::Kind::create_folder, std::move(made.error()));
    if (auto made = create_folder(folder); !made) return failure(Failure::Kind::create_folder, std::move(made.error()));

    fs::path file = folder / name;
    // File names are exact to the second, so two starts within one second open the same file;
    // O_APPEND makes them add to it and not overwrite each other.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(Failure::Kind::open_file,
                       vantrel::Error(fmt::format("cannot open the log file {}", file.string()),
                                      vantrel::Error::from_errno(errno)));

    // No log is installed at this point, so complaints about the filter go to standard error.
    std::string warnings;
    vantrel::log::Filter filter = trace::filter_from_text(filter_text, warnings);
    if (!warnings.empty()) {
        std::fputs(warnings.c_str(), stderr);
        std::fflush(stderr);
    }
    // The sink takes over the descriptor and closes it in its destructor, so it must not be closed
    // here.
    auto sink = std::make_shared<LogLineSink>(fd);
    auto logger = std::make_shared<spdlog::logger>("tuiostrel", sink);
    logger->set_level(spdlog::level::trace);
    auto library_logger = std::make_shared<spdlog::logger>("", sink);
    // The cast relies on the filter numbering its levels as spdlog does.
    library_logger->set_level(static_cast<spdlog::level::level_enum>(filter.most_verbose()));
    // Comes before the default logger is replaced, so a refused installation leaves spdlog's
    // default as it was.
    if (!trace::install(logger, std::move(filter))) return failure(Failure::Kind::already_installed, vantrel::Error(std::string(kAlreadyInstalled)));
    // Libraries that log through spdlog's default logger end up in the same file.
    spdlog::set_default_logger(std::move(library_logger));
    return file;
}

}  // namespace tuiostrel
