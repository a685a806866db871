/*
 * Moves ownership of a pipe end from a UniqueFd to an Asio descriptor.
 */
#include "runtime/spawn/pipe_descriptor.h"

namespace vantrel::process {

ErrorOr<boost::asio::posix::stream_descriptor> adopt_pipe_end(boost::asio::any_io_executor executor, UniqueFd fd) {
    boost::asio::posix::stream_descriptor descriptor(executor);
    boost::system::error_code ec;
    descriptor.assign(fd.get(), ec);
    // `fd` still owns the number here; after the release below, `descriptor` closes it on failure.
    if (ec) return make_error(Error::from_errno(ec.value()));
    (void)fd.release();
    descriptor.non_blocking(true, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    return descriptor;
}

}  // namespace vantrel::process
