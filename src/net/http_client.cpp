#include "net/http_client.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "base/text/utf8.h"
#include "base/url/web_url.h"
#include "net/exchange_hop.h"
#include "net/replacement_file.h"
#include "net/text_decoding.h"
#include "net/transfer_loop.h"
#include "runtime/blocking.h"
#include "runtime/oneshot.h"

namespace vantrel::net {

namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

// What an exchange ends with: its answer or failure, and the file a download wrote.
struct Outcome {
    TransferResult<Response> result;
    std::unique_ptr<ReplacementFile> file;
};
using Completion = std::function<void(Outcome)>;

// How often a thread that waits for an exchange looks whether the loop still runs. A runtime that
// shuts down stops its loop without ending the transfers, and then joins its blocking pool, which
// the waiting thread may belong to.
constexpr std::chrono::milliseconds kLoopCheck{100};

// The failure of an exchange that was stopped, or dropped before it ended.
TransferError cancelled(const std::string& url) {
    return failure(FailureStage::request, sending_failed(url), std::string(kCancelledDetail));
}

// Headers that speak for the sender to one origin, left out once a redirect leads to another.
bool is_sensitive_header(const Header& header) {
    const std::string name = text::lower_ascii(header.name);
    return name == "authorization" || name == "cookie" || name == "proxy-authorization";
}

// One exchange on the transfer loop, from its request to its answer. Each redirect is a hop of its
// own: its Location is read against the URL it came from, the way a browser reads it, and that
// reading alone is checked (the redirect policy, the refused loopback port) and handed to
// libcurl, which follows nothing itself. The time limit holds for the whole chain. The
// credentials of the URL go along to the same origin only, and so do the headers that carry
// them. Whoever waits is told exactly once: with the answer, or, should the run be dropped
// unfinished (its loop went away), with a cancelled transfer.
class ExchangeRun final : public LoopTransfer, public std::enable_shared_from_this<ExchangeRun> {
public:
    ExchangeRun(TransferLoop& loop, std::shared_ptr<const ClientOptions> options, Request request,
                std::unique_ptr<ReplacementFile> file, Completion done)
        : options_(std::move(options)), request_(std::move(request)), file_(std::move(file)), done_(std::move(done)),
          loop_(loop) {
        const auto limit = request_.timeout ? request_.timeout : options_->total_timeout;
        if (limit) deadline_ = Clock::now() + *limit;
    }

    ~ExchangeRun() override {
        if (done_) deliver(std::unexpected(cancelled(request_.url)));
    }

    // Starts the exchange on `loop`; the run to stop, expired once it has ended.
    static std::weak_ptr<ExchangeRun> start(TransferLoop& loop, std::shared_ptr<const ClientOptions> options,
                                            Request request, std::unique_ptr<ReplacementFile> file, Completion done) {
        auto run = std::make_shared<ExchangeRun>(loop, std::move(options), std::move(request), std::move(file),
                                                 std::move(done));
        if (run->read_url() && run->prepare_hop()) run->loop_.start(run);
        return run;
    }

    void stop() {
        stop_requested_.store(true);
        loop_.stop(weak_from_this());
    }

    // None between a hop that ended and the next one, or when the next one could not be built.
    [[nodiscard]] CURL* easy() const override { return hop_ ? hop_->easy() : nullptr; }
    [[nodiscard]] const std::atomic<bool>* cancel_flag() const override { return request_.cancel.get(); }
    [[nodiscard]] bool stop_requested() const override { return stop_requested_.load(); }

    void finished(CURLcode result) override {
        auto response = hop_->finish(result);
        const auto location = response && is_redirect_status(response->status) ? response->header("location")
                                                                               : std::nullopt;
        if (!location) return deliver(std::move(response));
        auto refused = [&](std::string detail) {
            auto error = failure(FailureStage::request, sending_failed(response->url), std::move(detail));
            error.redirect_refused = true;
            deliver(std::unexpected(std::move(error)));
        };
        if (followed_ == options_->max_redirects)
            return refused(fmt::format("Maximum ({}) redirects followed", options_->max_redirects));
        auto next = read_redirect_location(target_, *location);
        if (!next) return refused(std::move(next.error().message));
        if (same_host() && next->host != first_host_) return deliver(std::move(response));
        if (next->origin() != target_.origin()) {
            std::erase_if(request_.headers, is_sensitive_header);
        } else if (!next->has_credentials()) {
            next->username = target_.username;
            next->password = target_.password;
        }
        // The next hop is built from the request, which the finished one no longer reads.
        hop_.reset();
        // As browsers do: 303 turns everything but HEAD into a GET, 301 and 302 turn a POST into one.
        const long status = response->status;
        if ((status == 303 && request_.method != "HEAD") ||
            ((status == 301 || status == 302) && request_.method == "POST")) {
            request_.method = "GET";
            request_.body.reset();
            request_.form.clear();
        }
        target_ = std::move(*next);
        request_.url = without_credentials(target_);
        ++followed_;
        if (prepare_hop()) loop_.start(shared_from_this());
    }

private:
    [[nodiscard]] bool same_host() const { return options_->redirects == RedirectPolicy::same_host; }

    // False when the request's URL is none that the client takes; whoever waits has been told.
    bool read_url() {
        auto target = read_request_url(request_.url);
        if (!target) {
            deliver(std::unexpected(TransferError{FailureStage::request, std::move(target.error())}));
            return false;
        }
        target_ = std::move(*target);
        first_host_ = target_.host;
        return true;
    }

    // False when the hop could not be built; whoever waits has been told.
    bool prepare_hop() {
        if (deadline_)
            request_.timeout = std::max(std::chrono::milliseconds(1),
                                        std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now()));
        auto hop = ExchangeHop::prepare(*options_, request_, target_, file_.get());
        if (!hop) {
            deliver(std::unexpected(std::move(hop.error())));
            return false;
        }
        hop_ = std::move(*hop);
        return true;
    }

    void deliver(TransferResult<Response> result) {
        auto done = std::exchange(done_, nullptr);
        if (done) done(Outcome{std::move(result), std::move(file_)});
    }

    std::shared_ptr<const ClientOptions> options_;
    Request request_;
    std::unique_ptr<ReplacementFile> file_;
    Completion done_;
    TransferLoop& loop_;
    url::WebUrl target_;      // where the current hop goes, credentials included
    std::string first_host_;  // of the request's own URL
    std::optional<Clock::time_point> deadline_;
    long followed_ = 0;
    std::unique_ptr<ExchangeHop> hop_;
    std::atomic<bool> stop_requested_{false};
};

// Runs the exchange and waits for it on the calling thread. The thread that drives the loop
// cannot wait for it; and once the loop has stopped, the exchange fails as cancelled at once.
Outcome run_waiting(std::shared_ptr<const ClientOptions> options, const Request& request,
                    std::unique_ptr<ReplacementFile> file) {
    TransferLoop& loop = transfer_loop();
    if (loop.drives_this_thread())
        return Outcome{std::unexpected(failure(FailureStage::request, sending_failed(request.url),
                                               "a transfer cannot be waited for on the thread that drives it")),
                       nullptr};
    struct Waiting {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<Outcome> outcome;
    };
    auto waiting = std::make_shared<Waiting>();
    auto run = ExchangeRun::start(loop, std::move(options), request, std::move(file), [waiting](Outcome outcome) {
        std::lock_guard lock(waiting->mutex);
        waiting->outcome.emplace(std::move(outcome));
        waiting->ended.notify_all();
    });
    std::unique_lock lock(waiting->mutex);
    while (!waiting->ended.wait_for(lock, kLoopCheck, [&] { return waiting->outcome.has_value(); })) {
        if (!loop.stopped()) continue;
        lock.unlock();
        // The run stays with the stopped loop, which drops it when it goes.
        if (auto running = run.lock()) running->stop();
        return Outcome{std::unexpected(cancelled(request.url)), nullptr};
    }
    return std::move(*waiting->outcome);
}

// Stops the exchange when its waiter goes first (cancelled, or its frame dropped).
class StopUnlessEnded {
public:
    explicit StopUnlessEnded(std::weak_ptr<ExchangeRun> run) : run_(std::move(run)) {}
    StopUnlessEnded(const StopUnlessEnded&) = delete;
    StopUnlessEnded& operator=(const StopUnlessEnded&) = delete;
    ~StopUnlessEnded() {
        if (auto run = run_.lock()) run->stop();
    }

private:
    std::weak_ptr<ExchangeRun> run_;
};

// Runs the exchange and awaits it without holding a thread.
asio::awaitable<std::optional<Outcome>> run_awaiting(std::shared_ptr<const ClientOptions> options, Request request,
                                                     std::unique_ptr<ReplacementFile> file) {
    auto [sender, receiver] = rt::oneshot<Outcome>();
    auto to_waiter = std::make_shared<rt::OneshotSender<Outcome>>(std::move(sender));
    Completion done = [to_waiter](Outcome outcome) { to_waiter->send(std::move(outcome)); };
    const StopUnlessEnded running(
        ExchangeRun::start(transfer_loop(), std::move(options), std::move(request), std::move(file), std::move(done)));
    auto [ec, outcome] = co_await receiver.async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec || !outcome) co_return std::nullopt;
    co_return std::move(*outcome);
}

TransferError write_failure(Error error) { return TransferError{FailureStage::write_file, std::move(error), false, false, {}}; }

bool is_success(const TransferResult<Response>& result) {
    return result && result->status >= 200 && result->status < 300;
}

}  // namespace

std::optional<std::string_view> Response::header(std::string_view name) const {
    auto it = std::ranges::find(headers, name, &Header::name);
    if (it == headers.end()) return std::nullopt;
    return it->value;
}

std::string Response::text() const { return decode_response_text(body, header("content-type").value_or("")); }

HttpClient::HttpClient(ClientOptions options) : options_(std::make_shared<const ClientOptions>(std::move(options))) {}

asio::awaitable<std::optional<TransferResult<Response>>> HttpClient::exchange(Request request) const {
    auto outcome = co_await run_awaiting(options_, std::move(request), nullptr);
    if (!outcome) co_return std::nullopt;
    co_return std::move(outcome->result);
}

asio::awaitable<std::optional<TransferResult<Response>>> HttpClient::download(Request request,
                                                                             std::filesystem::path target,
                                                                             mode_t mode) const {
    auto created = ReplacementFile::create(target, mode);
    if (!created)
        co_return TransferResult<Response>(std::unexpected(TransferError{FailureStage::local_file, std::move(created.error())}));
    auto file = std::make_unique<ReplacementFile>(std::move(*created));
    auto outcome = co_await run_awaiting(options_, std::move(request), std::move(file));
    if (!outcome) co_return std::nullopt;
    if (!is_success(outcome->result)) co_return std::move(outcome->result);
    // Flushing waits on the disk: not on a worker of the runtime.
    std::shared_ptr<ReplacementFile> written = std::move(outcome->file);
    std::function<ErrorOr<void>()> commit = [written] { return written->commit(); };
    auto committed = co_await rt::run_blocking(std::move(commit));
    if (!committed) co_return TransferResult<Response>(std::unexpected(write_failure(std::move(committed.error()))));
    co_return std::move(outcome->result);
}

TransferResult<Response> HttpClient::send(const Request& request) const {
    return run_waiting(options_, request, nullptr).result;
}

TransferResult<Response> HttpClient::download_to_file(const Request& request, const std::filesystem::path& target,
                                                      mode_t mode) const {
    auto file = ReplacementFile::create(target, mode);
    if (!file) return std::unexpected(TransferError{FailureStage::local_file, std::move(file.error())});
    Outcome outcome = run_waiting(options_, request, std::make_unique<ReplacementFile>(std::move(*file)));
    if (is_success(outcome.result)) {
        if (auto committed = outcome.file->commit(); !committed)
            return std::unexpected(write_failure(std::move(committed.error())));
    }
    return std::move(outcome.result);
}

}  // namespace vantrel::net
