// ThreadSanitizer does not model std::atomic_thread_fence. Asio's reference counts
// release with fetch_sub(release) and acquire with a separate fence, so the last
// owner deleting a type-erased executor's shared target looks like a race with the
// previous owner's decrement. Only that pattern is silenced here.
extern "C" const char* __tsan_default_suppressions() {
    return "race:boost::asio::execution::detail::shared_target_executor::~shared_target_executor\n";
}
