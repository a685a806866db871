// "http.request" of a 10 MiB body through its command against plain libcurl, in the same run,
// both fetching the same URL of the fake remote server on loopback.
//
// The command side is called as the dispatcher calls it: the call's JSON text read, the
// permission checked, the exchange run on the blocking pool, the body put into Base64, and the
// reply value handed to the responder (the bridge's writing of it as text is not counted). The
// baseline is one libcurl easy handle per fetch reading the body into a buffer of its final
// size. Figure: MiB of body per second, medians over the rounds, the side that goes first
// alternating.
//   http_request_bench [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json/node.h"
#include "base/json/value.h"
#include "fakes/fake_remote_server_process.h"
#include "shell/dispatch/command_table.h"
#include "shell/dispatch/dispatcher.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/http/application_http_service.h"
#include "sdk/http/commands.h"
#include "summary.h"
#include "support/temp_dir.h"

using namespace vantrel;

namespace {

constexpr std::size_t kBodyBytes = 10 * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

// The reply value as the command table hands it to the bridge; a refusal ends the run.
class BodyReply final : public dispatch::CallResponder {
public:
    void resolve(json::OrderedValue value) override {
        promise.set_value(value["bodyBase64"].get_ref<const std::string&>().size());
    }
    void reject(std::string text) override {
        std::fprintf(stderr, "http.request refused: %s\n", text.c_str());
        std::exit(1);
    }
    std::promise<std::size_t> promise;
};

class CommandSide {
public:
    CommandSide() : table_(*dispatch::CommandTable::create({sdk::http::commands()}, {})) {
        rt::set_blocking_executor(runtime_.blocking_executor());
        auto registry = std::make_shared<packages::ApplicationPackageRegistry>();
        (void)registry->replace({{"bench.app", packages::RegisteredApplication{"Bench", "/", "/", {"http:request"}}}});
        services_->manage(registry);
        services_->manage(std::shared_ptr<packages::PermissionCheck>(registry));
        services_->manage(std::make_shared<sdk::http::ApplicationHttpService>());
    }

    // The length of the reply's Base64 body.
    std::size_t fetch(const std::string& url) {
        auto responder = std::make_shared<BodyReply>();
        auto reply = responder->promise.get_future();
        const std::string arguments = nlohmann::json{{"applicationId", "bench.app"}, {"request", {{"url", url}}}}.dump();
        dispatch::CommandCall call{"application_http_request", *json::parse(arguments), {"main", "main"}, responder,
                                   {services_, runtime_.executor()}};
        dispatch::dispatch_command(table_, std::move(call));
        return reply.get();
    }

private:
    rt::Runtime runtime_{1};
    std::shared_ptr<shell::ManagedServices> services_ = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table_;
};

std::size_t append(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The body's length as plain libcurl reads it.
std::size_t curl_fetch(const std::string& url) {
    CURL* easy = curl_easy_init();
    std::string body;
    body.reserve(kBodyBytes);  // the best plain libcurl can do: no growing
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    const CURLcode rc = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (rc != CURLE_OK || body.size() != kBodyBytes) {
        std::fprintf(stderr, "libcurl fetch failed: %s, %zu bytes\n", curl_easy_strerror(rc), body.size());
        std::exit(1);
    }
    return body.size();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t rounds = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 15;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const vantrel::testing::TempDir folder{"http-request-bench"};
    const test_support::FakeRemoteServer server{folder.path()};
    server.set_routes(nlohmann::json::array({{{"prefix", "/body"}, {"pad_to", kBodyBytes}}}));
    const std::string url = server.origin() + "/body";
    CommandSide command;

    bench::Samples samples[2];  // 0: the command, 1: plain libcurl
    for (std::size_t round = 0; round < rounds + 1; ++round) {
        bench::in_turns(2, round, [&](std::size_t side) {
            const auto start = std::chrono::steady_clock::now();
            if (side == 0)
                (void)command.fetch(url);
            else
                (void)curl_fetch(url);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (round > 0) samples[side].add(static_cast<double>(kBodyBytes) / kMiB / took.count());  // round 0 warms up
        });
    }
    fmt::print("http.request of {} MiB: {} MiB/s through the command, {} MiB/s with plain libcurl\n",
               kBodyBytes / (1024 * 1024), bench::median_and_spread(samples[0], 0),
               bench::median_and_spread(samples[1], 0));
    bench::print_summary("http.request MiB/s, 10 MiB body: command vs libcurl", samples[0], samples[1], 0);
    return 0;
}
