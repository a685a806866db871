// "fs.exists" through its command while 200 "http.request" calls wait for a server that never
// answers, against the same call with none waiting, in the same run. The exchanges wait on the
// transfer loop installed on a worker of the commands' runtime, as in the program; the runtime
// has the program's worker and blocking-pool sizes. Each round opens the 200 requests (time
// limit 3 s), waits until the server holds all of them, times 50 calls, and lets them end; the
// side that goes first alternates. Figure: median call time in microseconds.
//   http_waits_bench [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json/node.h"
#include "fakes/fake_remote_server_process.h"
#include "shell/dispatch/command_table.h"
#include "shell/dispatch/dispatcher.h"
#include "net/transfer_loop.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/fs/commands.h"
#include "sdk/http/application_http_service.h"
#include "sdk/http/commands.h"
#include "summary.h"
#include "support/temp_dir.h"

using namespace vantrel;

namespace {

constexpr std::size_t kWaiting = 200;
constexpr std::size_t kCalls = 50;

class Reply final : public dispatch::CallResponder {
public:
    void resolve(json::OrderedValue) override { promise.set_value(true); }
    void reject(std::string) override { promise.set_value(false); }
    std::promise<bool> promise;
};

std::vector<dispatch::CommandRow> rows() {
    std::vector<dispatch::CommandRow> all;
    for (const auto& row : sdk::http::commands()) all.push_back(row);
    for (const auto& row : sdk::fs::commands()) all.push_back(row);
    return all;
}

class Commands {
public:
    explicit Commands(const std::filesystem::path& root) : table_(*make_table()) {
        rt::set_blocking_executor(runtime_.blocking_executor());
        net::install_transfer_loop(runtime_.executor().context());
        auto registry = std::make_shared<packages::ApplicationPackageRegistry>();
        (void)registry->replace({{"bench.app", packages::RegisteredApplication{"Bench", root, root,
                                                                              {"http:request", "fs:readWrite"}}}});
        services_->manage(registry);
        services_->manage(std::shared_ptr<packages::PermissionCheck>(registry));
        services_->manage(std::make_shared<sdk::http::ApplicationHttpService>(
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; }));
    }

    std::future<bool> start(std::string command, const nlohmann::json& request) {
        auto responder = std::make_shared<Reply>();
        auto reply = responder->promise.get_future();
        const std::string arguments = nlohmann::json{{"applicationId", "bench.app"}, {"request", request}}.dump();
        dispatch::CommandCall call{std::move(command), *json::parse(arguments), {"main", "main"}, responder,
                                   {services_, runtime_.executor()}};
        dispatch::dispatch_command(table_, std::move(call));
        return reply;
    }

private:
    static ErrorOr<dispatch::CommandTable> make_table() {
        const auto all = rows();
        return dispatch::CommandTable::create({std::span<const dispatch::CommandRow>(all)}, {});
    }

    rt::Runtime runtime_{std::max(1u, std::thread::hardware_concurrency())};
    std::shared_ptr<shell::ManagedServices> services_ = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table_;
};

// The median time of one "fs.exists" call, in microseconds.
double exists_time(Commands& commands) {
    bench::Samples calls;
    for (std::size_t i = 0; i < kCalls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!commands.start("application_fs_exists", {{"path", "."}}).get()) {
            std::fprintf(stderr, "fs.exists refused\n");
            std::exit(1);
        }
        calls.add(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return calls.median();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t rounds = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 7;
    const vantrel::testing::TempDir folder{"http-waits-bench"};
    const test_support::FakeRemoteServer server{folder.path()};
    server.set_routes(nlohmann::json::array({{{"prefix", "/slow"}, {"hang", true}}}));
    Commands commands(folder.path());

    bench::Samples samples[2];  // 0: with 200 requests waiting, 1: with none
    for (std::size_t round = 0; round < rounds + 1; ++round) {
        bench::in_turns(2, round, [&](std::size_t side) {
            if (side == 1) {
                const double took = exists_time(commands);
                if (round > 0) samples[1].add(took);  // round 0 warms up
                return;
            }
            const std::size_t before = server.requests().size();
            std::vector<std::future<bool>> waiting;
            for (std::size_t i = 0; i < kWaiting; ++i)
                waiting.push_back(commands.start("application_http_request",
                                                 {{"url", server.origin() + "/slow"}, {"timeoutMs", 3000}}));
            while (server.requests().size() < before + kWaiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const double took = exists_time(commands);
            if (round > 0) samples[0].add(took);
            for (auto& request : waiting) request.wait();
        });
    }
    fmt::print("fs.exists: {} us with {} requests waiting, {} us with none\n", bench::median_and_spread(samples[0], 0),
               kWaiting, bench::median_and_spread(samples[1], 0));
    bench::print_summary("fs.exists us, 200 HTTP requests waiting vs none", samples[0], samples[1], 0);
    return 0;
}
