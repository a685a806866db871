// Terminal sessions of a package's applications, started and driven through the command table
// as the main window's page does, with the events that the sessions send recorded per terminal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/dispatch/command_table.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/page_call.h"
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/commands.h"
#include "support/event_wait.h"
#include "support/held_takes.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::terminal::test {

using Json = nlohmann::ordered_json;

// What one terminal's events said.
struct Recorded {
    std::string output;  // every "data" event's bytes, in the order the events came
    std::size_t data_events = 0;
    std::size_t largest_chunk = 0;
    std::optional<std::uint64_t> exit_code;
    std::optional<std::string> error;
    std::string key;
    std::string application;
    bool malformed = false;  // an event whose members are not those of its kind
    std::vector<std::string> texts;  // every event's JSON text, as sent
};

class RecordedEvents : public std::enable_shared_from_this<RecordedEvents> {
public:
    // The sessions' threads may send after a test has ended: the sink keeps the record alive.
    TerminalEventSink sink() {
        return [self = shared_from_this()](std::string payload, dispatch::EventTaken taken) -> ErrorOr<void> {
            self->record(payload);
            if (taken) self->takes_.take(std::move(taken));
            return {};
        };
    }
    // A main window that has fallen behind: nothing is taken until `release`.
    void hold() { takes_.hold(); }
    void release() { takes_.release(); }

    // Waits until `done` holds for the terminal's record; its last answer.
    bool wait(std::uint64_t id, const std::function<bool(const Recorded&)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, test_support::kEventLimit, [&] { return done(terminals_[id]); });
    }
    bool wait_for_output(std::uint64_t id, std::string_view text) {
        return wait(id, [&](const Recorded& r) { return r.output.find(text) != std::string::npos; });
    }
    bool wait_for_exit(std::uint64_t id) {
        return wait(id, [](const Recorded& r) { return r.exit_code || r.error; });
    }
    Recorded of(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        return terminals_[id];
    }

private:
    void record(const std::string& text) {
        const Json event = Json::parse(text);
        std::lock_guard lock(mutex_);
        Recorded& r = terminals_[event.at("terminalId").get<std::uint64_t>()];
        r.texts.push_back(text);
        r.key = event.at("terminalKey").get<std::string>();
        r.application = event.at("applicationId").get<std::string>();
        const std::string kind = event.at("kind").get<std::string>();
        const bool data = kind == "data", exit = kind == "exit", error = kind == "error";
        r.malformed |= event.size() != 7 || event.at("data").is_null() == data || event.at("code").is_null() == exit ||
                       event.at("message").is_null() == error;
        if (data) {
            const auto& bytes = event.at("data");
            for (const auto& b : bytes) r.output.push_back(static_cast<char>(b.get<std::uint8_t>()));
            ++r.data_events;
            r.largest_chunk = std::max(r.largest_chunk, bytes.size());
        } else if (exit) {
            r.exit_code = event.at("code").get<std::uint64_t>();
        } else {
            r.error = event.at("message").get<std::string>();
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Recorded> terminals_;
    test_support::HeldTakes takes_;
};

class Terminals : public ::testing::Test {
protected:
    Terminals() {
        rt::set_blocking_executor(runtime.blocking_executor());
        packages::RegistryTable table;
        table.emplace("app.one", packages::RegisteredApplication{"One", package, package, {"terminal:open"}});
        table.emplace("app.two", packages::RegisteredApplication{"Two", package, package, {"terminal:open"}});
        table.emplace("app.none", packages::RegisteredApplication{"None", package, package, {"fs:readWrite"}});
        EXPECT_TRUE(registry->replace(std::move(table)));
        use_timings({});
    }
    // Nothing that a test started outlives it.
    ~Terminals() override { stop_all(); }

    // A service with these bounds in place of the one before.
    void use_timings(StopTimings timings) {
        if (service) stop_all();
        service = std::make_shared<ApplicationTerminalService>(events->sink(), timings);
        services = std::make_shared<shell::ManagedServices>();
        services->manage(registry);
        services->manage(std::shared_ptr<packages::PermissionCheck>(registry));
        services->manage(service);
    }

    // The exit-time stop of every session, awaited.
    void stop_all() {
        auto done = boost::asio::co_spawn(runtime.executor(), service->stop_all_terminals(), boost::asio::use_future);
        EXPECT_EQ(done.wait_for(test_support::kEventLimit), std::future_status::ready);
    }

    // A program of the package (a shell script), executable.
    void program(const std::filesystem::path& name, std::string_view script) {
        temp.write(std::filesystem::path("pkg") / name, "#!/bin/sh\n" + std::string(script) + "\n",
                   std::filesystem::perms::owner_all);
    }

    test_support::PageReply call(std::string command, const Json& arguments) {
        return test_support::call_from_main_page(table, {services, runtime.executor()}, std::move(command),
                                                 arguments.dump());
    }
    // The refusal text of a call, or "<resolved>".
    std::string refusal(std::string command, const Json& arguments) {
        return call(std::move(command), arguments).refusal.value_or("<resolved>");
    }

    // Starts a session for `application`; its terminal id (0 when refused, with a failure).
    std::uint64_t start(const Json& request, std::string application = "app.one") {
        auto reply = call("application_terminal_start", {{"applicationId", application}, {"request", request}});
        EXPECT_TRUE(reply.value) << reply.refusal.value_or("");
        return reply.value ? reply.value->at("id").get<std::uint64_t>() : 0;
    }
    std::uint64_t start_program(std::string command, std::vector<std::string> args = {}, std::uint16_t rows = 24,
                                std::uint16_t cols = 80) {
        return start({{"command", std::move(command)}, {"args", std::move(args)}, {"terminalKey", "k"},
                      {"cols", cols}, {"rows", rows}});
    }

    test_support::PageReply write(std::uint64_t id, std::string_view text, std::string application = "app.one") {
        return call("application_terminal_write",
                    {{"applicationId", application}, {"terminalId", id}, {"data", std::vector<std::uint8_t>(text.begin(), text.end())}});
    }
    test_support::PageReply stop(std::uint64_t id, std::string application = "app.one") {
        return call("application_terminal_stop", {{"applicationId", application}, {"terminalId", id}});
    }

    vantrel::testing::TempDir temp{"sdk-terminal"};
    const std::filesystem::path package = [this] {
        std::filesystem::create_directories(temp / "pkg");
        return std::filesystem::canonical(temp / "pkg");
    }();
    std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
    rt::Runtime runtime{2};
    std::shared_ptr<packages::ApplicationPackageRegistry> registry =
        std::make_shared<packages::ApplicationPackageRegistry>();
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    std::shared_ptr<ApplicationTerminalService> service;
    const dispatch::CommandTable table = *dispatch::CommandTable::create({commands()}, {});
};

}  // namespace vantrel::sdk::terminal::test
