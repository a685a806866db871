// The storage write command against the atomic file write it ends in, in the same run, both
// replacing a file with the same 1 MiB value: once an object of many small records, once one
// long text. The command's figure holds everything a page's
// call costs on this side: reading the page's message as the bridge reads it, the permission check, the value's pretty
// form, the hop to the blocking pool and the reply; the baseline writes the finished text
// straight to a file of the same folder. Rounds alternate the sides; medians and the spread of
// the milliseconds per write are printed.
//   storage_write_bench [rounds] [writes per round]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/fs/atomic_write.h"
#include "base/json/node.h"
#include "shell/bridge/bridge_message.h"
#include "shell/dispatch/dispatcher.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/storage/commands.h"
#include "sdk/storage/stored_text.h"
#include "sdk/storage/stored_value.h"
#include "summary.h"
#include "support/temp_dir.h"

using namespace vantrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kValueBytes = 1 << 20;

// An object of records whose compact text is about 1 MiB, as an application keeps its state.
json::Value sample_value() {
    json::Value entries = json::Value::array();
    std::size_t size = 0;
    for (int i = 0; size < kValueBytes; ++i) {
        json::Value entry = {{"id", i}, {"title", "entry number " + std::to_string(i) + " of the stored list"},
                             {"done", i % 3 == 0}, {"tags", {"work", "later"}}};
        size += entry.dump().size() + 1;
        entries.push_back(std::move(entry));
    }
    return json::Value{{"entries", std::move(entries)}};
}

// One text of about 1 MiB, lines of a note with the characters that its JSON form escapes.
json::Value sample_text() {
    std::string text;
    for (int i = 0; text.size() < kValueBytes; ++i)
        text += "line " + std::to_string(i) + " of a long note,\tquoted \"as such\" and sp\u00e9cial\n";
    return text;
}

class Reply final : public dispatch::CallResponder {
public:
    void resolve(json::OrderedValue value) override { promise.set_value(value == json::OrderedValue{{"written", true}}); }
    void reject(std::string text) override {
        std::fprintf(stderr, "storage write refused: %s\n", text.c_str());
        promise.set_value(false);
    }
    std::promise<bool> promise;
};

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    const int writes = argc > 2 ? std::atoi(argv[2]) : 10;
    const vantrel::testing::TempDir data("storage-write-bench");
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);

    rt::Runtime runtime(2);
    rt::set_blocking_executor(runtime.blocking_executor());
    auto registry = std::make_shared<packages::ApplicationPackageRegistry>();
    if (!registry->replace({{"bench.app", {"Bench", "/pkg", "/pkg", {"storage:readWrite"}}}})) return 1;
    auto services = std::make_shared<shell::ManagedServices>();
    services->manage(std::shared_ptr<packages::PermissionCheck>(registry));
    const auto table = dispatch::CommandTable::create({sdk::storage::commands()}, {});
    if (!table) return 1;
    const dispatch::CommandEnvironment environment{services, runtime.executor()};

    // Writes `value` under the key by both sides in alternating rounds and prints the figures.
    auto measure = [&](const char* name, const json::Value& value) {
        const std::string call_text =
            json::Value{{"key", "bench"},
                        {"command", "application_storage_write"},
                        {"args", {{"applicationId", "bench.app"}, {"key", "state"}, {"value", value}}}}
                .dump();
        const std::string stored = sdk::storage::stored_text(value);
        const auto baseline_file = data.path() / "baseline.json";

        auto command_write = [&] {
            auto reply = std::make_shared<Reply>();
            auto done = reply->promise.get_future();
            auto message = shell::read_bridge_message(call_text);
            if (!message) std::abort();
            dispatch::CommandCall call{"application_storage_write", std::move(message->args), {"main", "main"}, reply,
                                       environment};
            if (!dispatch::dispatch_command(*table, std::move(call)) || !done.get()) std::abort();
        };
        auto direct_write = [&] {
            if (!fs::write_file_atomically(baseline_file, stored)) std::abort();
        };

        // Where the command's time goes besides the file: reading the page's message, and
        // writing the stored text from the value it gives (each alone, in the same rounds).
        auto parse_call = [&] {
            if (!shell::read_bridge_message(call_text)) std::abort();
        };
        auto message = shell::read_bridge_message(call_text);
        const auto parsed_value = message->args.members().back().second;
        auto stored_form = [&] {
            if (sdk::storage::stored_text(parsed_value).size() != stored.size()) std::abort();
        };

        bench::Samples command, direct, parsing, forming;
        for (int round = 0; round < rounds; ++round)
            bench::in_turns(4, static_cast<std::size_t>(round), [&](std::size_t side) {
                const auto start = Clock::now();
                for (int i = 0; i < writes; ++i) {
                    if (side == 0) command_write();
                    else if (side == 1) direct_write();
                    else if (side == 2) parse_call();
                    else stored_form();
                }
                const double each = millis(Clock::now() - start) / writes;
                (side == 0 ? command : side == 1 ? direct : side == 2 ? parsing : forming).add(each);
            });

        std::printf("Storage write of %s (%zu bytes as JSON, %zu bytes stored), ms per write, median of %d alternating "
                    "rounds of %d writes\n",
                    name, value.dump().size(), stored.size(), rounds, writes);
        std::printf("  storage write command       %s\n", bench::median_and_spread(command, 2).c_str());
        std::printf("  atomic write of its text    %s\n", bench::median_and_spread(direct, 2).c_str());
        std::printf("  of the command: reading the call's text %s, the stored text from its value %s\n",
                    bench::median_and_spread(parsing, 2).c_str(), bench::median_and_spread(forming, 2).c_str());
        std::printf("  command / atomic write: %.2fx (goal <= 1.5x)\n", command.median() / direct.median());
        bench::print_summary(std::string("storage write ms, command vs atomic write, 1 MiB ") + name, command, direct, 2);
    };
    measure("records", sample_value());
    measure("text", sample_text());
    return 0;
}
