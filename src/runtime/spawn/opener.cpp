/*
 * Builds one launch description for the desktop opener and runs it in two ways. The detached path
 * returns after the start, so a later failure of the opener goes unseen; the waiting path keeps
 * the child and turns its exit status into a result.
 */
#include "runtime/spawn/opener.h"

#include <cstdlib>

#include "runtime/spawn/spawn.h"

namespace vantrel::process {

namespace {

ErrorOr<SpawnSpec> opener_command(std::string_view target) {
    // Checked before anything is built, so both paths refuse such a target without starting a
    // process.
    if (target.starts_with('-')) return make_error("refusing to open a target that starts with '-'");
    SpawnSpec command;
    command.program = opener_program();
    command.args = {std::string(target)};
    command.in = Stdio::null;
    command.out = Stdio::null;
    command.err = Stdio::null;
    return command;
}

}  // namespace

std::string opener_program() {
    const char* program = std::getenv("VANTREL_OPENER");
    if (program != nullptr && *program != '\0') return program;
    return "xdg-open";
}

ErrorOr<void> open_with_default_application(std::string_view target) {
    const SpawnSpec command = TRY(opener_command(target));
    TRY(spawn_detached(command));
    return {};
}

ErrorOr<ExitStatus> run_opener_and_wait(std::string_view target) {
    const SpawnSpec command = TRY(opener_command(target));
    // An error here means no exit status exists; a non-zero exit still comes back as a value.
    Child child = TRY(spawn(command));
    return child.wait();
}

ErrorOr<void> open_with_default_application_and_wait(std::string_view target) {
    const ExitStatus status = TRY(run_opener_and_wait(target));
    if (!status.success()) return make_error("the opener failed: " + status.describe());
    return {};
}

}  // namespace vantrel::process
