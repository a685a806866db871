// vantrel's one-shot installer mode, `vantrel --extract-application ARCHIVE DESTINATION`: it
// unpacks a package archive (extract_application) and exits, with no window and no service.
#pragma once

namespace vantrel::packages::extraction {

// Whether the command line asks for the mode: its first argument is exactly the option.
bool is_extraction_mode(int argc, const char* const* argv);

// Runs the mode. The two paths are taken as given, bytes and all. Success prints nothing and
// gives 0; a failure prints "Vantrel installer operation failed: <text>" on standard error and
// gives 1.
int run_extraction_mode(int argc, const char* const* argv);

}  // namespace vantrel::packages::extraction
