// Removal of installed packages over real folders: the folder rule, which packages go through
// the main window's stop hand-shake, the answers it may give (or not give), what is stopped,
// what is deleted and kept, and the events every page hears.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "lib/temp_home.h"
#include "packages/application/package_manager.h"
#include "runtime/runtime.h"
#include "sdk/application_manager/commands.h"
#include "sdk/application_manager/window_destroyer.h"
#include "sdk/command_caller.h"
#include "sdk/process/application_process_service.h"
#include "sdk/recording_page_events.h"
#include "sdk/window/application_window_service.h"
#include "support/event_wait.h"

namespace vantrel::sdk::application_manager {
namespace {

using test::Json;
using namespace std::chrono_literals;
namespace stdfs = std::filesystem;

constexpr std::string_view stopping = "application-manager://stopping";
constexpr std::string_view changed = "application-manager://changed";
constexpr std::string_view not_acknowledged = "The application UI did not acknowledge shutdown; files were kept";

// Reports success for every label, so a removal does not fail at its windows. The label is copied
// because the view need not outlive the call.
class RecordingDestroyer final : public WindowDestroyer {
public:
    ErrorOr<bool> destroy(std::string_view label) override {
        destroyed.emplace_back(label);
        return true;
    }
    std::vector<std::string> destroyed;
};

// Commands block their caller, and the removal of a registered application waits for the main
// window's answer. Such a removal therefore runs on a second thread through remove_later, while
// the test thread plays the main window: next_stop_request picks up the request id and answer
// sends the reply.
class Removal : public ::testing::Test {
protected:
    // SIGPIPE is ignored because writing to a pipe whose reader has exited would otherwise end the
    // whole test binary.
    Removal() {
        ::signal(SIGPIPE, SIG_IGN);
        // Long enough that a slow machine does not run into it; the test of the time-out sets a
        // short wait itself.
        manager->acknowledgement_wait = 45s;
        caller.manage(manager);
        caller.manage(std::shared_ptr<dispatch::PageEvents>(events));
        caller.manage(processes);
        caller.manage(std::make_shared<window::ApplicationWindowService>());
        caller.manage(std::shared_ptr<WindowDestroyer>(destroyer));
    }

    [[nodiscard]] stdfs::path applications() const { return home.data() / "Vantrel" / "applications"; }

    // A package with a manifest of that id, and an executable that echoes its stdin.
    stdfs::path package(const std::string& folder, const std::string& id) {
        const auto path = applications() / folder;
        stdfs::create_directories(path / "bin");
        std::ofstream(path / "vantrel.package.json") << Json{{"id", id}, {"name", "App " + id}}.dump();
        // exec replaces the shell with cat, so the started process is the one that reads stdin,
        // and it runs until stdin closes or it is stopped.
        std::ofstream(path / "bin" / "echo.sh") << "#!/bin/sh\nexec cat\n";
        stdfs::permissions(path / "bin" / "echo.sh", stdfs::perms::owner_all);
        return path;
    }
    // The table is kept between calls because replace hands over the whole of it: a second
    // registration must still contain the first. The same id registered again overwrites its
    // entry.
    void register_application(const std::string& id, const stdfs::path& folder) {
        table[id] = packages::RegisteredApplication{"App " + id, folder, folder, {"process:run"}};
        ASSERT_TRUE(caller.registry().replace(table));
    }

    test::Reply remove(const std::string& folder) {
        return caller.call("application_manager_remove", Json{{"folder", folder}}.dump());
    }
    // The async policy is needed: a deferred call would not start before get(), and the test would
    // wait for a stopping event that nobody sends. The future's destructor waits for the thread,
    // so the captured fixture outlives the call.
    std::future<test::Reply> remove_later(const std::string& folder) {
        return std::async(std::launch::async, [this, folder] { return remove(folder); });
    }

    // The request id of the next stopping event that has not been answered yet.
    std::string next_stop_request() {
        std::string request;
        // Scans the whole record on every check and counts the stopping events. With answered at
        // 1, the first one (seen 0) is skipped and the second (seen 1) gives the id. If none comes
        // in time, the expectation fails and the id stays empty.
        EXPECT_TRUE(events->wait_until([&](const auto& all) {
            std::size_t seen = 0;
            for (const auto& e : all)
                if (e.name == stopping && seen++ == answered) request = e.payload["requestId"];
            return !request.empty();
        }));
        ++answered;
        return request;
    }
    // A null error is the positive answer that lets the removal go on; a string makes it fail with
    // that text.
    test::Reply answer(const std::string& request, const Json& error) {
        return caller.call("application_manager_stopped", Json{{"requestId", request}, {"error", error}}.dump());
    }

    // Returns the payloads of the events with that name, as JSON text in the order they were sent,
    // so comparisons depend on the order of the members too.
    std::vector<std::string> names(std::string_view event) {
        std::vector<std::string> found;
        for (const auto& e : events->events())
            if (e.name == event) found.push_back(e.payload.dump());
        return found;
    }

    // Starts the package's script as a process of the application and returns once the start has
    // succeeded or failed. The flag is shared because the exit event arrives later, on another
    // thread, when this call is long over.
    std::uint64_t run_process(const std::string& id, const stdfs::path& folder,
                              std::shared_ptr<std::atomic<bool>> ended) {
        sdk::process::ProcessLaunch launch{id, folder / "bin" / "echo.sh", {}, {}};
        auto emit = [ended](std::string text, dispatch::EventTaken taken) {
            const auto payload = json::Value::parse(text);
            if (payload["kind"] == "exit") *ended = true;
            // The callback may be empty, so it is tested before the call.
            if (taken) taken();
        };
        // The coroutine runs on the runtime's own thread while the test thread blocks in get().
        // Called from that single runtime thread, this would wait for itself.
        auto started = boost::asio::co_spawn(runtime.executor(), processes->run(std::move(launch), emit),
                                             boost::asio::use_future)
                           .get();
        EXPECT_TRUE(started);
        return started.value_or(0);
    }

    // Members are destroyed in reverse order: the caller and the services go first, then the
    // runtime they work on, and the home folder last.
    const test_support::TempHome home;
    rt::Runtime runtime{1};
    packages::RegistryTable table;
    std::shared_ptr<packages::ApplicationPackageManager> manager = std::make_shared<packages::ApplicationPackageManager>();
    std::shared_ptr<test::RecordingPageEvents> events = std::make_shared<test::RecordingPageEvents>();
    std::shared_ptr<sdk::process::ApplicationProcessService> processes =
        std::make_shared<sdk::process::ApplicationProcessService>(200ms);
    std::shared_ptr<RecordingDestroyer> destroyer = std::make_shared<RecordingDestroyer>();
    test::CommandCaller caller{commands(), {}};
    // Counts the stopping events handed out by next_stop_request, whether or not the test then
    // answers them.
    std::size_t answered = 0;
};


TEST_F(Removal, FoldersThatFailTheRuleOrTheManifestAreRefusedBeforeAnythingHappens) {
    package("good", "app.good");
    const auto no_id = applications() / "no-id";
    stdfs::create_directories(no_id);
    std::ofstream(no_id / "vantrel.package.json") << R"({"name":"x"})";
    const auto linked = package("linked", "app.linked");
    // The link leads to a file of the same package and still blocks the removal, so its target
    // does not matter.
    stdfs::create_symlink(linked / "bin" / "echo.sh", linked / "bin" / "again.sh");
    stdfs::create_directory_symlink(applications() / "good", applications() / "alias");
    std::ofstream(applications() / "file") << "{}";
    struct Case {
        std::string folder;
        std::string refusal;
    };
    // The name is judged before the disk: "good/bin" exists and "a:b" does not, yet both get the
    // same refusal. "missing" has a valid name and gets as far as the lookup.
    const std::vector<Case> cases = {
        {"", "Invalid application folder"},
        {".", "Invalid application folder"},
        {"..", "Invalid application folder"},
        {"a:b", "Invalid application folder"},
        {"a\\b", "Invalid application folder"},
        {"good/bin", "Invalid application folder"},
        {"missing", "No such file or directory (os error 2)"},
        {"no-id", "Application manifest has no id"},
        {"linked", "Linked application directories/files cannot be removed here"},
        {"alias", "Linked application directories/files cannot be removed here"},
        {"file", "Application is outside the local application directory"},
    };
    for (const Case& c : cases) EXPECT_EQ(remove(c.folder).refusal, c.refusal) << c.folder;
    // A removal refused at this stage announces nothing, unlike one that fails later and reports
    // removed as false.
    EXPECT_TRUE(events->events().empty());
    // "good/bin" and "alias" both lead into this package, so it must have survived them.
    EXPECT_TRUE(stdfs::exists(applications() / "good" / "vantrel.package.json"));
}

TEST_F(Removal, APackageNotRegisteredFromItsFolderIsDeletedWithoutTheHandshake) {
    // The same id is registered from a system folder. The local package must be matched by folder
    // as well as by id, or its removal would stop an application that runs from elsewhere.
    const auto elsewhere = home.root() / "system" / "app.other";
    stdfs::create_directories(elsewhere);
    register_application("app.other", elsewhere);
    package("plain", "app.plain");
    package("other", "app.other");
    const auto data = home.data() / "Vantrel" / "application-data" / "app.plain";
    stdfs::create_directories(data);

    // Called directly on the test thread, where nobody could answer: a hand-shake would end in a
    // refusal after the full wait.
    for (const char* folder : {"plain", "other"}) {
        EXPECT_EQ(remove(folder).value, Json(nullptr)) << folder;
        EXPECT_FALSE(stdfs::exists(applications() / folder)) << folder;
    }
    EXPECT_TRUE(names(stopping).empty());
    EXPECT_EQ(names(changed), (std::vector<std::string>{R"({"applicationId":"app.plain","removed":true})",
                                                        R"({"applicationId":"app.other","removed":true})"}));
    for (const auto& e : events->events()) EXPECT_EQ(e.target, "*");
    // Removal deletes the package but keeps the application's data.
    EXPECT_TRUE(stdfs::exists(data));
    EXPECT_TRUE(stdfs::exists(elsewhere));
}

TEST_F(Removal, ARegisteredApplicationIsStoppedAfterTheMainWindowAnswersThenDeleted) {
    const auto folder = package("doomed", "app.doomed");
    register_application("app.doomed", folder);
    // A second running application shows that the stop is limited to the one being removed.
    const auto survivor = package("survivor", "app.survivor");
    register_application("app.survivor", survivor);
    auto doomed_ended = std::make_shared<std::atomic<bool>>(false);
    auto survivor_ended = std::make_shared<std::atomic<bool>>(false);
    run_process("app.doomed", folder, doomed_ended);
    run_process("app.survivor", survivor, survivor_ended);

    auto reply = remove_later("doomed");
    // Returns once the removal has sent its request and waits, which makes the checks below
    // meaningful: everything must still be running and in place.
    const auto request = next_stop_request();
    EXPECT_EQ(request.size(), 36u);
    EXPECT_FALSE(*doomed_ended);  // nothing native is stopped before the main window answers
    EXPECT_TRUE(stdfs::exists(folder));
    EXPECT_EQ(answer(request, nullptr).value, Json(nullptr));

    EXPECT_EQ(reply.get().value, Json(nullptr));
    // The exit event comes through the runtime's thread and may arrive after the reply, so the
    // flag is polled.
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return doomed_ended->load(); }));
    EXPECT_FALSE(*survivor_ended);
    EXPECT_FALSE(stdfs::exists(folder));
    const auto all = events->events();
    // Exactly two events: the request goes to the main window alone, and the announcement follows
    // after the deletion.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].target, "main");
    EXPECT_EQ(all[0].payload, (json::Value{{"applicationId", "app.doomed"}, {"requestId", request}}));
    EXPECT_EQ(all[1].payload, (json::Value{{"applicationId", "app.doomed"}, {"removed", true}}));
    // A late or repeated answer is accepted and changes nothing.
    EXPECT_EQ(answer(request, "late").value, Json(nullptr));
}

TEST_F(Removal, WithoutAPositiveAnswerNothingIsStoppedOrDeleted) {
    const auto folder = package("kept", "app.kept");
    register_application("app.kept", folder);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    run_process("app.kept", folder, ended);

    // An error text, a wait that runs out, a stopping event that cannot be sent.
    auto with_error = remove_later("kept");
    EXPECT_EQ(answer(next_stop_request(), "TypeError: worker gone").value, Json(nullptr));
    EXPECT_EQ(with_error.get().refusal, "TypeError: worker gone");

    // Changed after get() has returned, so no removal is reading the value at that moment. The
    // next call can then wait on the test thread itself.
    manager->acknowledgement_wait = 50ms;
    EXPECT_EQ(remove("kept").refusal, not_acknowledged);
    // Picks up the request of the removal that timed out, which shows that it was sent, and counts
    // it as handled.
    next_stop_request();

    events->fail(std::string(stopping), "no main window");
    // The error of the failed send is passed on; a removal that went on to wait would give the
    // acknowledgement text instead.
    EXPECT_EQ(remove("kept").refusal, "no main window");

    EXPECT_FALSE(*ended);
    EXPECT_TRUE(stdfs::exists(folder / "vantrel.package.json"));
    // One announcement for each of the three attempts, including the one whose stopping event
    // could not be sent.
    EXPECT_EQ(names(changed), std::vector<std::string>(3, R"({"applicationId":"app.kept","removed":false})"));
    // The map is shared with the command threads, hence the lock. Whichever way a wait ends, its
    // entry must be taken out, or abandoned requests would pile up.
    std::lock_guard lock(manager->acknowledgements_mutex);
    EXPECT_TRUE(manager->pending_acknowledgements.empty());
}

TEST_F(Removal, OnlyOneRemovalRunsAtATime) {
    const auto first = package("first", "app.first");
    register_application("app.first", first);
    package("second", "app.second");

    auto waiting = remove_later("first");
    // Without this wait the second removal could start first, and the refusals below would depend
    // on timing.
    const auto request = next_stop_request();
    // This package needs no hand-shake, and it is still refused while the other removal waits.
    EXPECT_EQ(remove("second").refusal, "Another application removal is in progress");
    EXPECT_EQ(caller.call("application_manager_refresh", "{}").refusal,
              "Application removal is in progress; refresh follows automatically");
    // The list still works meanwhile.
    EXPECT_EQ(caller.call("application_manager_list", "{}").value.value_or(Json()).size(), 2u);
    EXPECT_EQ(answer(request, nullptr).value, Json(nullptr));
    EXPECT_EQ(waiting.get().value, Json(nullptr));
    // The refused removal announced nothing, so there is one event and not two.
    EXPECT_EQ(names(changed), (std::vector<std::string>{R"({"applicationId":"app.first","removed":true})"}));

    // Shows that the end of the first removal frees the way for the next.
    EXPECT_EQ(remove("second").value, Json(nullptr));
}

// The first check has passed by the time the stopping event is out, so each change made before the
// answer falls between that check and the deletion.
TEST_F(Removal, TheFolderIsCheckedAgainJustBeforeItIsDeleted) {
    struct Case {
        const char* name;
        std::function<void(const stdfs::path& folder)> meanwhile;
        std::string refusal;
    };
    const auto data = home.data();
    const std::vector<Case> cases = {
        {"a link appears inside",
         [](const stdfs::path& folder) { stdfs::create_symlink("/etc/hostname", folder / "bin" / "new-link"); },
         "Linked application directories/files cannot be removed here"},
        {"a folder above is replaced by a link",
         [data](const stdfs::path& folder) {
             // The whole data folder is moved away and replaced by a link to a copy. The old path
             // still leads to a package with the same content and no link inside it, so checking
             // the package alone would miss the change; its real location has to be compared.
             const auto moved = data.parent_path() / "data-moved";
             stdfs::rename(data, moved);
             stdfs::create_directories(data.parent_path() / "data-new");
             stdfs::copy(moved, data.parent_path() / "data-new", stdfs::copy_options::recursive);
             stdfs::create_directory_symlink(data.parent_path() / "data-new", data);
             (void)folder;
         },
         "Application location changed during removal"},
    };
    // The case that replaces the data folder must stay last, because it leaves the link in place
    // and later rounds would build their package beneath it.
    for (const Case& c : cases) {
        const auto folder = package("watched", "app.watched");
        register_application("app.watched", folder);
        auto reply = remove_later("watched");
        const auto request = next_stop_request();
        c.meanwhile(folder);
        EXPECT_EQ(answer(request, nullptr).value, Json(nullptr));
        EXPECT_EQ(reply.get().refusal, c.refusal) << c.name;
        // In the second case this path runs through the new link, so the file found here belongs
        // to the copy.
        EXPECT_TRUE(stdfs::exists(applications() / "watched" / "vantrel.package.json")) << c.name;
        // Events add up over the rounds, so the last one is the one that belongs to this case.
        EXPECT_EQ(names(changed).back(), R"({"applicationId":"app.watched","removed":false})") << c.name;
        // Clears away the link left inside the package, so the next round starts from a fresh
        // folder.
        stdfs::remove_all(applications() / "watched");
    }
}

TEST_F(Removal, ADeletedPackageIsReportedRemovedEvenWhenTheChangeCannotBeAnnounced) {
    package("gone", "app.gone");
    package("stays", "app.stays");
    // Without write permission on the parent, the package's folder cannot be taken out of it,
    // though it can still be found and read.
    stdfs::permissions(applications(), stdfs::perms::owner_read | stdfs::perms::owner_exec);
    events->fail(std::string(changed), "no pages");
    // The reply is kept and checked after the permissions are back, so a failed check cannot leave
    // the folder locked.
    const auto refusal = remove("stays").refusal;
    stdfs::permissions(applications(), stdfs::perms::owner_all);
    // Root is not bound by the permission bits: for it the deletion succeeds and there is no
    // refusal to compare.
    if (::geteuid() != 0) EXPECT_EQ(refusal, "no pages");

    // The deletion works here, so the failed announcement does not turn the reply into a refusal.
    // For "stays", which could not be deleted, the same error was the answer.
    EXPECT_EQ(remove("gone").value, Json(nullptr));
    EXPECT_FALSE(stdfs::exists(applications() / "gone"));
}

}  // namespace
}  // namespace vantrel::sdk::application_manager
