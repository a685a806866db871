/*
 * Serves the instance socket through GLib sources: one accepts connections, and each connection
 * has a read source and a timer. Bytes collect in a line splitter until a line is complete; it is
 * then decoded and acknowledged, the connection is closed and the launch goes to the callback. The
 * sources reach the shared State through raw pointers and without locks, so everything must run on
 * the one context, and the sources must be destroyed before State is.
 */
#include "shell/desktop/instance/instance_listener.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <string>

#include "runtime/spawn/line_splitter.h"
#include "shell/desktop/log_category.h"

namespace vantrel::shell::desktop {

namespace {

// A connection that has not sent its line by then is dropped.
constexpr guint kConnectionTimeLimitMs = 10'000;

}  // namespace

// One launch being received. The two source pointers are references of our own, besides those the
// context holds, so each source needs both a destroy and an unref.
struct Connection {
    UniqueFd fd;
    process::LineSplitter lines;
    GSource* read_source = nullptr;
    GSource* time_limit = nullptr;
};

struct InstanceListener::State {
    UniqueFd socket_fd;
    std::filesystem::path socket_path;
    // Identity of the socket file as found at the start, compared in the destructor. An inode of 0
    // means the file could not be inspected, and it is then left in place.
    dev_t socket_device = 0;
    ino_t socket_inode = 0;
    OnLaunch on_launch;
    GMainContext* context = nullptr;
    GSource* accept_source = nullptr;
    // A list, because the sources keep pointers to its elements: adding or erasing others must not
    // move them.
    std::list<Connection> connections;

    // Destroying the sources first stops their callbacks before erase frees the connection they
    // refer to. This may run inside one of those callbacks, since GLib holds a source while it
    // dispatches it.
    void close_connection(std::list<Connection>::iterator it) {
        for (GSource* source : {it->read_source, it->time_limit}) {
            if (source == nullptr) continue;
            g_source_destroy(source);
            g_source_unref(source);
        }
        connections.erase(it);
    }

    // Compares addresses without reading through `connection`; end() means it has already been
    // closed.
    std::list<Connection>::iterator find(const Connection* connection) {
        for (auto it = connections.begin(); it != connections.end(); ++it)
            if (&*it == connection) return it;
        return connections.end();
    }

    void accept_all();
    // Returns false when the connection is finished (answered or dropped).
    bool read_from(std::list<Connection>::iterator it);
};

namespace {

// Callback data of a connection's source. The read source and the timer each get a tag of their
// own, which free_tag deletes when that source drops its callback.
struct SourceTag {
    InstanceListener::State* state;
    Connection* connection;
};

gboolean on_socket_ready(gint, GIOCondition, gpointer data) {
    static_cast<InstanceListener::State*>(data)->accept_all();
    return G_SOURCE_CONTINUE;
}

gboolean on_connection_ready(gint, GIOCondition, gpointer data) {
    auto* tag = static_cast<SourceTag*>(data);
    auto* state = tag->state;
    auto it = state->find(tag->connection);
    if (it == state->connections.end()) return G_SOURCE_REMOVE;
    // The source is destroyed with its connection; returning CONTINUE keeps the unref'd pointer
    // valid until then.
    state->read_from(it);
    return G_SOURCE_CONTINUE;
}

gboolean on_connection_time_limit(gpointer data) {
    auto* tag = static_cast<SourceTag*>(data);
    auto it = tag->state->find(tag->connection);
    if (it != tag->state->connections.end()) {
        log::warn(kDesktopLog, "dropping a launch connection that sent nothing in time");
        tag->state->close_connection(it);
    }
    // After close_connection the source is already destroyed, so this result changes nothing;
    // otherwise it ends the timer.
    return G_SOURCE_REMOVE;
}

void free_tag(gpointer data) { delete static_cast<SourceTag*>(data); }

}  // namespace

void InstanceListener::State::accept_all() {
    // One wake-up may stand for several waiting connections, so this accepts until the
    // non-blocking socket reports EAGAIN. An interrupted call or a connection aborted by its peer
    // does not end the round.
    for (;;) {
        UniqueFd fd(::accept4(socket_fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                log::warn(kDesktopLog, "could not accept a launch connection", {{"error", Error::from_errno(errno).message}});
            return;
        }
        // The element is placed in the list first, so the address stored in the tags is its final
        // one.
        auto& connection = connections.emplace_back();
        connection.fd = std::move(fd);
        connection.read_source = g_unix_fd_source_new(connection.fd.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
        g_source_set_callback(connection.read_source, G_SOURCE_FUNC(on_connection_ready),
                              new SourceTag{this, &connection}, free_tag);
        g_source_attach(connection.read_source, context);
        // Arriving data does not restart the timer: it limits the whole message, counted from the
        // accept, so a sender that trickles bytes is dropped too.
        connection.time_limit = g_timeout_source_new(kConnectionTimeLimitMs);
        g_source_set_callback(connection.time_limit, on_connection_time_limit, new SourceTag{this, &connection}, free_tag);
        g_source_attach(connection.time_limit, context);
    }
}

// Reads until the socket is drained, a line is complete or the connection fails. Whenever this
// returns false, `it` has been erased and must not be used again.
bool InstanceListener::State::read_from(std::list<Connection>::iterator it) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(it->fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // Zero means the peer closed before its line was complete; the partial line is discarded
        // without a warning.
        if (n <= 0) {
            if (n < 0) log::warn(kDesktopLog, "could not read a launch", {{"error", Error::from_errno(errno).message}});
            close_connection(it);
            return false;
        }
        it->lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
        // Only the first line counts: the connection is closed after it, whatever else has
        // arrived.
        const auto line = it->lines.next_line();
        if (!line) {
            // Checked after each chunk that completes no line, so the buffer can pass 1,048,576
            // bytes by at most one chunk of 4,096.
            if (it->lines.size() > kMaxLaunchLine) {
                log::warn(kDesktopLog, "dropping a launch message that is too long");
                close_connection(it);
                return false;
            }
            continue;
        }
        auto launch = decode_launch(*line);
        if (!launch) {
            log::warn(kDesktopLog, "dropping a malformed launch message", {{"error", launch.error().message}});
            close_connection(it);
            return false;
        }
        // The answer is a few bytes on a fresh socket: it fits its buffer, so this never blocks.
        if (::send(it->fd.get(), kLaunchAcknowledgement.data(), kLaunchAcknowledgement.size(), MSG_NOSIGNAL) < 0)
            log::warn(kDesktopLog, "could not acknowledge a launch", {{"error", Error::from_errno(errno).message}});
        close_connection(it);
        // The callback may destroy the listener: nothing of `this` is touched after it.
        auto callback = on_launch;
        // Runs a local copy, because destroying the listener also destroys on_launch, which would
        // otherwise be the function still running. It is called unchecked, so on_launch must not
        // be empty.
        callback(std::move(*launch));
        return false;
    }
}

ErrorOr<std::unique_ptr<InstanceListener>> InstanceListener::start(UniqueFd socket_fd,
                                                                   std::filesystem::path socket_path,
                                                                   OnLaunch on_launch, GMainContext* context) {
    // accept_all loops until accept would block; on a blocking descriptor that last call would
    // hang the main loop.
    const int flags = ::fcntl(socket_fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket_fd.get(), F_SETFL, flags | O_NONBLOCK) < 0)
        return make_error(Error::from_errno_with_context(errno, "could not make the instance socket non-blocking"));
    auto state = std::make_unique<State>();
    struct stat st {};
    if (::lstat(socket_path.c_str(), &st) == 0) {
        state->socket_device = st.st_dev;
        state->socket_inode = st.st_ino;
    }
    state->socket_fd = std::move(socket_fd);
    state->socket_path = std::move(socket_path);
    state->on_launch = std::move(on_launch);
    // The reference keeps the context alive until the destructor gives it back.
    state->context = context != nullptr ? g_main_context_ref(context) : g_main_context_ref(g_main_context_default());
    state->accept_source = g_unix_fd_source_new(state->socket_fd.get(), G_IO_IN);
    // The bare pointer stays valid when the unique_ptr moves into the listener, since State itself
    // stays where it is on the heap.
    g_source_set_callback(state->accept_source, G_SOURCE_FUNC(on_socket_ready), state.get(), nullptr);
    g_source_attach(state->accept_source, state->context);
    return std::unique_ptr<InstanceListener>(new InstanceListener(std::move(state)));
}

InstanceListener::InstanceListener(std::unique_ptr<State> state) : state_(std::move(state)) {}

InstanceListener::~InstanceListener() {
    while (!state_->connections.empty()) state_->close_connection(state_->connections.begin());
    g_source_destroy(state_->accept_source);
    g_source_unref(state_->accept_source);
    struct stat st {};
    // Another instance may have put its own socket at the path since. Both numbers must match,
    // because an inode number is unique only within its device.
    if (state_->socket_inode != 0 && ::lstat(state_->socket_path.c_str(), &st) == 0 &&
        st.st_dev == state_->socket_device && st.st_ino == state_->socket_inode)
        ::unlink(state_->socket_path.c_str());
    g_main_context_unref(state_->context);
}

const std::filesystem::path& InstanceListener::socket_path() const { return state_->socket_path; }

}  // namespace vantrel::shell::desktop
