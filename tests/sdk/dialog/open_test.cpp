// The file dialog command: the checks of its request in their order, the panel it asks for over
// the calling window, and the answers it gives for what the panel chose.
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/dispatch/dispatcher.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/dialog/commands.h"
#include "sdk/dialog/file_dialogs.h"
#include "sdk/page_call.h"
#include "support/event_wait.h"

namespace vantrel::sdk::dialog {
namespace {

namespace stdfs = std::filesystem;
using shell::desktop::FileChooserMode;
using shell::desktop::FileChooserRequest;
using shell::desktop::FileFilter;
using shell::desktop::OnFilesChosen;
using Json = nlohmann::ordered_json;
using Chosen = std::vector<stdfs::path>;

// Panels that answer as the test says: at once with `answer`, never (the answer is kept for the
// test), or not at all (the answer is dropped, as a panel of a loop that has ended).
class ScriptedDialogs final : public FileDialogs {
public:
    enum class Then { answer, keep, drop, refuse };

    // Runs with `mutex` held, even while `on_chosen(answer)` is called, so that callback must not
    // enter `show` again or wait for a thread that needs the lock.
    bool show(std::string window_label, FileChooserRequest request, OnFilesChosen on_chosen) override {
        std::lock_guard lock(mutex);
        windows.push_back(std::move(window_label));
        requests.push_back(std::move(request));
        switch (then) {
            case Then::answer: on_chosen(answer); return true;
            case Then::keep: kept.push_back(std::move(on_chosen)); return true;
            // The callback is a by-value parameter, so returning here destroys it uncalled. The
            // command was told that a panel is shown and has to notice by itself that no answer
            // can come.
            case Then::drop: return true;
            case Then::refuse: return false;
        }
        // Every enumerator returns inside the switch, so this only closes the function for values
        // outside the enumeration.
        return false;
    }

    // Guards the recorded calls, because `show` runs for a command on the runtime while the test's
    // own thread reads `windows`, `requests` and `kept`.
    std::mutex mutex;
    Then then = Then::answer;
    Chosen answer;
    std::vector<std::string> windows;
    std::vector<FileChooserRequest> requests;
    std::vector<OnFilesChosen> kept;
};

// Runs the real command against scripted panels. A call goes through `table_` to the command on
// the runtime's worker, which finds its permission check and its panels in `services_`; the test
// then compares the reply, or what `dialogs` recorded.
class OpenDialog : public ::testing::Test {
protected:
    OpenDialog() {
        rt::set_blocking_executor(runtime_.blocking_executor());
        // "app.none" is registered with another permission, so its refusal comes from the missing
        // "dialog:open" and not from being unknown. The case "app.gone" covers an application that
        // is not registered.
        EXPECT_TRUE(registry_->replace({
            {"app.one", packages::RegisteredApplication{"One", "/pkg", "/pkg", {"dialog:open"}}},
            {"app.none", packages::RegisteredApplication{"None", "/pkg", "/pkg", {"fs:readWrite"}}},
        }));
        // Services are handed over under the interface type that the command asks for. The cast
        // here and the explicit `<FileDialogs>` below matter: deduced types would file them as the
        // registry and as `ScriptedDialogs`.
        services_->manage(std::shared_ptr<packages::PermissionCheck>(registry_));
        services_->manage<FileDialogs>(dialogs);
    }

    // The ordered JSON writes `applicationId` before `request`, and the column numbers in the
    // expected parse errors count on it. For "app.one", the text up to the request's opening brace
    // is 37 characters long.
    static std::string arguments(std::string_view application, const Json& request) {
        return Json{{"applicationId", application}, {"request", request}}.dump();
    }

    // Calls the command and waits for its reply.
    test_support::PageReply call(const Json& request, std::string_view application = "app.one") {
        return test_support::call_from_main_page(table_, environment(), "application_dialog_open",
                                                 arguments(application, request));
    }
    // A reply without a refusal gives "<resolved>", which equals none of the expected messages, so
    // a call that wrongly succeeds shows up as a readable mismatch.
    std::string refusal(const Json& request, std::string_view application = "app.one") {
        return call(request, application).refusal.value_or("<resolved>");
    }
    // The panel that a sound request asked for.
    FileChooserRequest shown(const Json& request) {
        const auto reply = call(request);
        // The streamed part is evaluated only when the expectation fails, which is when `refusal`
        // holds a value to read.
        EXPECT_FALSE(reply.refusal) << *reply.refusal;
        std::lock_guard lock(dialogs->mutex);
        // Takes the last recorded request, as one fixture serves many calls in a row. With nothing
        // recorded it returns an empty request instead of calling `back()` on an empty vector.
        return dialogs->requests.empty() ? FileChooserRequest{} : dialogs->requests.back();
    }

    // Built anew for each call, so a test that replaces `services_` affects the calls it makes
    // afterwards.
    dispatch::CommandEnvironment environment() { return {services_, runtime_.executor()}; }

    // Shared with `services_`, so the test scripts and inspects the same object that the command
    // calls.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    // One worker: a call that held its thread while its panel is open would stop every other.
    rt::Runtime runtime_{1};
    std::shared_ptr<packages::ApplicationPackageRegistry> registry_ =
        std::make_shared<packages::ApplicationPackageRegistry>();
    std::shared_ptr<shell::ManagedServices> services_ = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table_ = *dispatch::CommandTable::create({commands()}, {});
};

Json filter(std::string_view name, std::vector<std::string> extensions) {
    return Json{{"name", name}, {"extensions", std::move(extensions)}};
}

// Makes filters that are valid one by one, so a refusal of the list can only be about how many
// there are.
Json filters(std::size_t count) {
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i) out.push_back(filter("Text", {"txt"}));
    return out;
}

// Cases named "before" carry two faults at once, and the expected message is that of the check
// that must run first. Reordering the command's checks breaks them even if each check still works.
TEST_F(OpenDialog, RefusesTheFirstFailedCheckInOrderBeforeAnyPanelIsShown) {
    const std::string title_too_long = "dialog title cannot exceed 256 bytes";
    const std::string name_too_long = "dialog file name cannot exceed 1024 bytes";
    const std::string too_many = "dialog cannot contain more than 32 filters";
    const std::string filter_name = "dialog filter names must contain between 1 and 128 bytes";
    const std::string extension_count = "dialog filters must contain between 1 and 64 extensions";
    const std::string extension_form = "dialog filter extensions must not include dots or path separators";
    // The 33rd filter has a blank name and no extensions. The expected answer is still the one
    // about the count, so the filters may not be examined until their number has been accepted.
    Json thirty_three_with_a_bad_one = filters(32);
    thirty_three_with_a_bad_one.push_back(filter(" ", {}));
    // `application` stands last with a default, so that only the two permission cases need to name
    // one.
    struct Case {
        const char* what;
        Json request;
        std::string refusal;
        std::string_view application = "app.one";
    };
    // The sizes lie one past each limit: 257, 1025, 33, 129 and 65. The 257 blanks would trim to
    // nothing, so their refusal proves that the length is taken from the raw text. The columns of
    // the parse errors count the whole argument text: 37 characters before the request plus the 13
    // of `{"title":"x"}` give column 50, its closing brace, where the missing `mode` is noticed.
    const std::vector<Case> cases = {
        {"permission before the request", {{"mode", "openFile"}, {"title", std::string(257, 'a')}},
         "application app.none does not have permission dialog:open", "app.none"},
        {"unknown application", {{"mode", "openFile"}},
         "application app.gone does not have permission dialog:open", "app.gone"},
        {"title of 257 bytes", {{"mode", "openFile"}, {"title", std::string(257, 'a')}}, title_too_long},
        {"title of 257 bytes is counted before trimming", {{"mode", "openFile"}, {"title", std::string(257, ' ')}},
         title_too_long},
        {"title before file name",
         {{"mode", "saveFile"}, {"title", std::string(300, 'a')}, {"fileName", std::string(2000, 'a')}},
         title_too_long},
        {"file name of 1025 blanks", {{"mode", "saveFile"}, {"fileName", std::string(1025, ' ')}}, name_too_long},
        {"file name before filters", {{"mode", "saveFile"}, {"fileName", std::string(1025, 'a')}, {"filters", filters(40)}},
         name_too_long},
        {"33 filters before any filter is looked at", {{"mode", "openFile"}, {"filters", thirty_three_with_a_bad_one}},
         too_many},
        {"blank filter name", {{"mode", "openFile"}, {"filters", {filter(" \t ", {"txt"})}}}, filter_name},
        {"empty filter name", {{"mode", "openFile"}, {"filters", {filter("", {"txt"})}}}, filter_name},
        {"filter name of 129 bytes", {{"mode", "openFile"}, {"filters", {filter(std::string(129, 'n'), {"txt"})}}},
         filter_name},
        {"name before extensions", {{"mode", "openFile"}, {"filters", {filter(" ", {})}}}, filter_name},
        {"no extensions", {{"mode", "openFile"}, {"filters", {filter("Text", {})}}}, extension_count},
        {"65 extensions",
         {{"mode", "openFile"}, {"filters", {filter("Text", std::vector<std::string>(65, "txt"))}}},
         extension_count},
        {"count before each extension",
         {{"mode", "openFile"}, {"filters", {filter("Text", std::vector<std::string>(65, ".txt"))}}},
         extension_count},
        {"leading dot", {{"mode", "openFile"}, {"filters", {filter("Text", {"txt", ".md"})}}}, extension_form},
        {"slash", {{"mode", "openFile"}, {"filters", {filter("Text", {"a/b"})}}}, extension_form},
        {"trailing slash", {{"mode", "openFile"}, {"filters", {filter("Text", {"md/"})}}}, extension_form},
        {"backslash", {{"mode", "openFile"}, {"filters", {filter("Text", {"a\\b"})}}}, extension_form},
        {"empty extension", {{"mode", "openFile"}, {"filters", {filter("Text", {""})}}}, extension_form},
        {"extension of 33 bytes", {{"mode", "openFile"}, {"filters", {filter("Text", {std::string(33, 'x')})}}},
         extension_form},
        {"filters in order", {{"mode", "openFile"}, {"filters", {filter("Text", {"a/b"}), filter(" ", {})}}},
         extension_form},
        {"no mode", {{"title", "x"}},
         "invalid args `request` for command `application_dialog_open`: missing field `mode` at line 1 column 50"},
        {"unknown mode", {{"mode", "openDirectory"}},
         "invalid args `request` for command `application_dialog_open`: unknown variant `openDirectory`, expected one "
         "of `openFile`, `openFiles`, `openFolder`, `openFolders`, `saveFile` at line 1 column 60"},
        {"filter without extensions", {{"mode", "openFile"}, {"filters", {{{"name", "Text"}}}}},
         "invalid args `request` for command `application_dialog_open`: missing field `extensions` at line 1 column "
         "82"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.request, c.application), c.refusal) << c.what;
    std::lock_guard lock(dialogs->mutex);
    // Checked once after all the cases, since a single panel shown by any of them would have left
    // a request here.
    EXPECT_TRUE(dialogs->requests.empty());
}

// Holds the accepting side of the limits that the refusal test crosses, and compares the complete
// panel request, so a field that should have stayed empty is noticed as well.
TEST_F(OpenDialog, ShowsThePanelOfTheModeOverTheCallingWindowWithTheTrimmedTexts) {
    struct Case {
        const char* what;
        Json request;
        FileChooserRequest panel;
    };
    // The blank before the final "x" lies inside the path and must survive, while the blanks that
    // the case adds at both ends are trimmed. At over 5000 bytes it also passes the limits that
    // apply to titles and file names.
    const std::string long_directory = "/" + std::string(5000, 'd') + "/ x";
    // The last character takes two bytes, so 254 + 2 = 256 just fits the limit.
    const std::string title_256 = std::string(254, 't') + "\xC3\xA9";  // 256 bytes, 255 characters
    const std::string name_128 = std::string(128, 'n');
    // Titles, directories and file names lose the blanks around them, and a text of blanks alone
    // counts as absent, as does a null. Filter names are the exception: " Archives " reaches the
    // panel with its blanks. Each extension gets "*." in front, so "tar.gz" becomes "*.tar.gz".
    const std::vector<Case> cases = {
        {"open file, nothing else", {{"mode", "openFile"}}, {FileChooserMode::open_file, "", {}, "", ""}},
        {"open files", {{"mode", "openFiles"}, {"title", " Pick "}}, {FileChooserMode::open_files, "Pick", {}, "", ""}},
        {"open folder", {{"mode", "openFolder"}, {"directory", "\t/srv/data \n"}},
         {FileChooserMode::open_folder, "", {}, "/srv/data", ""}},
        {"open folders", {{"mode", "openFolders"}}, {FileChooserMode::open_folders, "", {}, "", ""}},
        {"save, name proposed", {{"mode", "saveFile"}, {"fileName", "  notes.md "}, {"directory", "~/docs"}},
         {FileChooserMode::save_file, "", {}, "~/docs", "notes.md"}},
        {"nulls are absent",
         {{"mode", "saveFile"}, {"title", nullptr}, {"directory", nullptr}, {"fileName", nullptr}},
         {FileChooserMode::save_file, "", {}, "", ""}},
        {"blank texts are left out", {{"mode", "saveFile"}, {"title", "   "}, {"directory", " "}, {"fileName", "\t"}},
         {FileChooserMode::save_file, "", {}, "", ""}},
        {"title of 256 bytes", {{"mode", "openFile"}, {"title", title_256}},
         {FileChooserMode::open_file, title_256, {}, "", ""}},
        {"file name of 1024 bytes", {{"mode", "saveFile"}, {"fileName", std::string(1024, 'f')}},
         {FileChooserMode::save_file, "", {}, "", std::string(1024, 'f')}},
        {"a long folder is not limited", {{"mode", "openFile"}, {"directory", " " + long_directory + " "}},
         {FileChooserMode::open_file, "", {}, long_directory, ""}},
        {"filters keep their names and turn extensions into patterns",
         {{"mode", "openFile"},
          {"filters", {filter(" Archives ", {"tar.gz", "zip"}), filter(name_128, {std::string(32, 'x'), "md"})}}},
         {FileChooserMode::open_file,
          "",
          {FileFilter{" Archives ", {"*.tar.gz", "*.zip"}}, FileFilter{name_128, {"*." + std::string(32, 'x'), "*.md"}}},
          "",
          ""}},
        {"32 filters", {{"mode", "openFile"}, {"filters", filters(32)}},
         {FileChooserMode::open_file, "", std::vector<FileFilter>(32, FileFilter{"Text", {"*.txt"}}), "", ""}},
        {"64 extensions", {{"mode", "openFile"}, {"filters", {filter("Text", std::vector<std::string>(64, "txt"))}}},
         {FileChooserMode::open_file, "", {FileFilter{"Text", std::vector<std::string>(64, "*.txt")}}, "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.request), c.panel) << c.what;
        // Taken only after `shown` has returned, because `shown` locks the same mutex and a
        // `std::mutex` cannot be locked twice by one thread.
        std::lock_guard lock(dialogs->mutex);
        EXPECT_EQ(dialogs->windows.back(), "main") << c.what;
    }
}

// An empty choice stands for a cancel and gives null in the modes tried here. A choice gives an
// array even for a single path: `Json{"/home/u/one"}` with braces builds a list of one element,
// not a string.
TEST_F(OpenDialog, AnswersNullForACancelAndTheChosenPathsOtherwise) {
    struct Case {
        const char* mode;
        Chosen chosen;
        Json reply;
    };
    const std::vector<Case> cases = {
        {"openFile", {}, nullptr},
        {"openFiles", {}, nullptr},
        {"saveFile", {}, nullptr},
        {"openFile", {"/home/u/a b.txt"}, Json{"/home/u/a b.txt"}},
        {"openFiles", {"/home/u/one"}, Json{"/home/u/one"}},
        {"openFolders", {"/srv/a", "/srv/b"}, Json{"/srv/a", "/srv/b"}},
        {"saveFile", {"/home/u/new.md"}, Json{"/home/u/new.md"}},
    };
    for (const Case& c : cases) {
        dialogs->answer = c.chosen;
        const auto reply = call({{"mode", c.mode}});
        // Comparing optionals keeps a null reply apart from no reply: a cancel must hold a JSON
        // null, while a refused call holds no value at all and would fail here.
        EXPECT_EQ(reply.value, std::optional<Json>(c.reply)) << c.mode << " " << reply.refusal.value_or("");
    }
}

TEST_F(OpenDialog, FailsWhenThePanelCannotBeShownOrNeverAnswers) {
    // A panel that was never shown and one whose callback was destroyed uncalled must end in the
    // same refusal. In the second case the command would otherwise wait for ever.
    for (const auto then : {ScriptedDialogs::Then::refuse, ScriptedDialogs::Then::drop}) {
        dialogs->then = then;
        EXPECT_EQ(refusal({{"mode", "openFile"}}), "the event loop has ended");
    }
}

TEST_F(OpenDialog, NeedsTheProgramsFileDialogs) {
    // Starts from an empty set of services and puts back only the permission check, so the file
    // dialogs are the one service of the fixture that is absent and the one the message has to
    // name.
    services_ = std::make_shared<shell::ManagedServices>();
    services_->manage(std::shared_ptr<packages::PermissionCheck>(registry_));
    EXPECT_EQ(refusal({{"mode", "openFile"}}),
              "command application_dialog_open needs the service file dialogs, which is not available");
}

// The page's calls go on while a panel is open: the waiting call holds no thread of the runtime.
TEST_F(OpenDialog, AnOpenPanelHoldsNoThread) {
    // Keeps the callbacks, so both calls stay open until the test answers them.
    dialogs->then = ScriptedDialogs::Then::keep;
    std::vector<std::shared_ptr<test_support::PromisedReply>> replies;
    std::vector<std::future<test_support::PageReply>> answers;
    for (const char* mode : {"openFile", "saveFile"}) {
        auto responder = std::make_shared<test_support::PromisedReply>();
        // The future is taken before the call is dispatched, so the test can wait on it however
        // early the reply comes.
        answers.push_back(responder->promise.get_future());
        // Dispatches by hand because `call` waits for its reply, and the first panel here would
        // never let it return.
        dispatch::CommandCall native{"application_dialog_open", *json::parse(arguments("app.one", {{"mode", mode}})),
                                     {"main", "main"}, responder, environment()};
        ASSERT_TRUE(dispatch::dispatch_command(table_, std::move(native)));
    }
    // Both panels are shown on the one worker while neither has answered.
    ASSERT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] {
        // The condition is tried again and again while the worker adds to `kept`, so each look
        // takes the lock.
        std::lock_guard lock(dialogs->mutex);
        return dialogs->kept.size() == 2;
    }));
    std::vector<OnFilesChosen> kept;
    {
        std::lock_guard lock(dialogs->mutex);
        // Moved out under the lock and called after it is released, so the answers do not run
        // while `mutex` is held.
        kept = std::move(dialogs->kept);
    }
    // Answered from another thread, as the main loop does, the later panel first.
    std::thread([&] {
        // Index 1 is the "saveFile" call and index 0 the "openFile" one, in the order they were
        // dispatched. Answering them in reverse shows that each reply goes to its own call and not
        // to the one that has waited longest.
        kept[1]({"/tmp/saved"});
        kept[0]({});
    }).join();
    // Waits with a limit before any `get()`, which would block the test without end if a reply
    // were lost.
    for (auto& answer : answers) ASSERT_EQ(answer.wait_for(test_support::kEventLimit), std::future_status::ready);
    EXPECT_EQ(answers[0].get().value, std::optional<Json>(Json(nullptr)));
    EXPECT_EQ(answers[1].get().value, std::optional<Json>(Json{"/tmp/saved"}));
}

}  // namespace
}  // namespace vantrel::sdk::dialog
