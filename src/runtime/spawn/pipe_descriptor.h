// A pipe end handed to the event loop: the descriptor the pipe reader and writer wait on.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "base/error.h"
#include "base/fs/unique_fd.h"

namespace vantrel::process {

// Takes over `fd` as a non-blocking descriptor of `executor`'s reactor. On failure the
// descriptor is closed and the error carries the system's text.
ErrorOr<boost::asio::posix::stream_descriptor> adopt_pipe_end(boost::asio::any_io_executor executor, UniqueFd fd);

}  // namespace vantrel::process
