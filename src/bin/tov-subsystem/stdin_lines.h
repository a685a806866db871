// Lines of standard input, read on demand on a thread of their own (standard input is a
// blocking stream of any kind: a pipe, a file or the null device) and delivered to the
// caller's channel. Reading happens only when asked, so nothing is read after the last ask.
#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "runtime/channel.h"

namespace vantrel::tov {

struct StdinEvent {
    enum class Kind { line, end, read_error };
    Kind kind = Kind::line;
    std::string line;   // without its line feed and one carriage return before it
    Error error;        // for read_error
};

class StdinLines {
public:
    // Delivers each event through `sink`; `fd` is the stream to read (standard input).
    StdinLines(int fd, std::function<void(StdinEvent)> sink);
    ~StdinLines();
    StdinLines(const StdinLines&) = delete;
    StdinLines& operator=(const StdinLines&) = delete;

    // Asks for the next line.
    void request();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::tov
