// The secrets commands through the command table, as the main window's page calls them, against
// the Secret Service of a private session bus (run-with-secret-service): the order of their
// checks, what they keep and give back, and who may read the shared mount credentials.
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packages/paths/application_roots.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/page_call.h"
#include "sdk/secrets/commands.h"
#include "sdk/secrets/mount_credentials.h"
#include "sdk/secrets/secret_store.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::secrets {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;
namespace stdfs = std::filesystem;

// The names are kept as constants because the helpers below choose the extra arguments by
// comparing with them, and the expected refusals repeat them.
constexpr const char* kProtect = "application_secrets_protect";
constexpr const char* kReveal = "application_secrets_reveal";
constexpr const char* kRevealSystem = "application_secrets_reveal_system";
constexpr const char* kRemove = "application_secrets_remove";
// The four share `applicationId` and `key` and the checks on them, so one loop can hold them all
// to the same order.
constexpr const char* kCommands[] = {kProtect, kReveal, kRevealSystem, kRemove};

// The first text answers a v1 reference whose key differs from the key of the call, the second a
// v2 reference used by an application that may not read the shared bundle.
const std::string kKeyMismatch = "stored secret reference does not match its key";
const std::string kApplicationMismatch = "stored secret reference does not match its application";
// One text for an item that was removed, one that was never stored and a missing bundle.
const std::string kItemNotFound = "could not access the Secret Service: the item was not found";

using Reply = test_support::PageReply;

// The package folder is given for both paths of the entry. Where it lies matters only to the mount
// credentials.
packages::RegisteredApplication application(const stdfs::path& package, std::vector<std::string> permissions) {
    return {"An application", package, package, std::move(permissions)};
}

// Each test gets a registry, services and a command table of its own, but the Secret Service
// behind them belongs to the session and outlives a test. An item left by one test can still be
// there in the next, so tests that expect a missing item remove it first or use a key that is not
// stored.
class SecretCommands : public ::testing::Test {
protected:
    SecretCommands() {
        // This setting is global while the runtime belongs to the fixture, so each test has to
        // point it at its own runtime before the first command.
        rt::set_blocking_executor(runtime.blocking_executor());
        // This local hides the member of the same name, which is the table of commands and not of
        // applications.
        packages::RegistryTable table;
        table.emplace("app.one", application(user_root / "one", {"secrets:readWrite"}));
        table.emplace("app.two", application(user_root / "two", {"secrets:readWrite"}));
        // Has a permission, but not the one for secrets, so its refusals come from the permission
        // itself and not from an unknown id.
        table.emplace("app.none", application(user_root / "none", {"fs:readWrite"}));
        register_applications(std::move(table));
        services->manage(registry);
        // The same registry object again, this time as the interface for permission checks, so a
        // table registered later applies to both at once.
        services->manage(std::shared_ptr<packages::PermissionCheck>(registry));
    }

    void register_applications(packages::RegistryTable table) { EXPECT_TRUE(registry->replace(std::move(table))); }

    // Sends the arguments as JSON text, as a page does, so the reading of arguments is tested too.
    // It blocks for the one reply, and each call has its own responder, so several threads may
    // call at once.
    Reply call(std::string command, const Json& arguments) {
        return test_support::call_from_main_page(table, {services, runtime.executor()}, std::move(command),
                                                 arguments.dump());
    }
    // A call that wrongly succeeds gives "<resolved>", which then shows up in the failed
    // comparison.
    std::string refusal(std::string command, const Json& arguments) {
        return call(std::move(command), arguments).refusal.value_or("<resolved>");
    }
    Json value(std::string command, const Json& arguments) {
        auto reply = call(std::move(command), arguments);
        // The refusal is read only when the check fails, so there is one to print. The test then
        // goes on with a string that matches none of the expected values.
        EXPECT_FALSE(reply.refusal) << *reply.refusal;
        return reply.value.value_or(Json("<refused>"));
    }

    // Gives back the reference that the page would keep in place of the secret.
    Json protect(const std::string& application_id, const std::string& key, const std::string& secret) {
        return value(kProtect, {{"applicationId", application_id}, {"key", key}, {"value", secret}});
    }
    // The raw reply, for tests that expect a refusal; `revealed` is for those that expect the
    // text.
    Reply reveal(const std::string& application_id, const std::string& key, const std::string& protected_value) {
        return call(kReveal, {{"applicationId", application_id}, {"key", key}, {"protectedValue", protected_value}});
    }
    Json revealed(const std::string& application_id, const std::string& key, const std::string& protected_value) {
        auto reply = reveal(application_id, key, protected_value);
        EXPECT_FALSE(reply.refusal) << *reply.refusal;
        return reply.value.value_or(Json("<refused>"));
    }
    Json remove(const std::string& application_id, const std::string& key) {
        return value(kRemove, {{"applicationId", application_id}, {"key", key}});
    }

    // Declared first, so it outlives the services and the registry whose work runs on it.
    rt::Runtime runtime{2};
    const vantrel::testing::TempDir home{"sdk-secrets"};
    // Initialised from `home`, so it has to stay below it.
    const stdfs::path user_root = home / "applications";
    std::shared_ptr<packages::ApplicationPackageRegistry> registry =
        std::make_shared<packages::ApplicationPackageRegistry>();
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table = *dispatch::CommandTable::create({commands()}, {});
};

// A call of `command` for `application_id` and `key` with the command's other arguments.
Json arguments(const std::string& command, const std::string& application_id, const Json& key) {
    // The key is JSON and not a string so that a test can pass a wrong type, such as 5. The
    // reference fits the key "k", so a call with that key has no fault besides the one the test
    // puts in.
    Json args{{"applicationId", application_id}, {"key", key}};
    if (command == kProtect) args["value"] = "v";
    if (command == kReveal) args["protectedValue"] = "keychain:v1:k";
    return args;
}

TEST_F(SecretCommands, ArgumentsComeFirstThenThePermissionThenTheKey) {
    // One character over the limit: a key of 160 is accepted in the test of the kinds of keys.
    const std::string long_key(161, 'a');
    for (const std::string command : kCommands) {
        SCOPED_TRACE(command);
        Json missing = arguments(command, "app.one", "k");
        missing.erase("key");
        EXPECT_EQ(refusal(command, missing), "command " + command + " missing required key key");
        // Only the beginning is compared, up to the column number.
        EXPECT_TRUE(refusal(command, arguments(command, "app.one", 5))
                        .starts_with("invalid args `key` for command `" + command +
                                     "`: invalid type: integer `5`, expected a string at line 1 column "));
        // The permission comes before the key: the key here is invalid too.
        EXPECT_EQ(refusal(command, arguments(command, "app.none", "")),
                  "application app.none does not have permission secrets:readWrite");
        // An unknown application gets the same text as one without the permission, although its
        // key is valid.
        EXPECT_EQ(refusal(command, arguments(command, "app.unknown", "k")),
                  "application app.unknown does not have permission secrets:readWrite");
        // Besides the empty and the overlong key, each of these has one character that is not
        // allowed; the two bytes C3 A9 are a single accented letter. The s suffix keeps the null
        // byte: without it "nul\0" would be the valid key "nul".
        for (const std::string& key : {""s, long_key, "a b"s, "a/b"s, "cl\xC3\xA9"s, "tab\t"s, "nul\0"s, "k!"s})
            EXPECT_EQ(refusal(command, arguments(command, "app.one", key)), "invalid secret key") << key;
    }
    Json no_value = arguments(kProtect, "app.one", "k");
    no_value.erase("value");
    EXPECT_EQ(refusal(kProtect, no_value), "command application_secrets_protect missing required key value");
    Json no_reference = arguments(kReveal, "app.one", "k");
    // Null counts as a wrong type here and not as a missing key, so the text differs from the one
    // for an erased member.
    no_reference["protectedValue"] = nullptr;
    EXPECT_TRUE(refusal(kReveal, no_reference)
                    .starts_with("invalid args `protectedValue` for command `application_secrets_reveal`: "
                                 "invalid type: null, expected a string"));
}

TEST_F(SecretCommands, ProtectKeepsTheValueUntilRemovedAndRevealOfARemovedSecretFails) {
    // The reference is the prefix and the key and holds nothing of the value. That is why a second
    // protect can return the same one and why it goes on working for the new value.
    EXPECT_EQ(protect("app.one", "token", "first"), Json("keychain:v1:token"));
    EXPECT_EQ(revealed("app.one", "token", "keychain:v1:token"), Json("first"));
    // Protecting the key again replaces the value under the same reference.
    EXPECT_EQ(protect("app.one", "token", "second"), Json("keychain:v1:token"));
    EXPECT_EQ(revealed("app.one", "token", "keychain:v1:token"), Json("second"));

    EXPECT_EQ(remove("app.one", "token"), Json(nullptr));
    // The keychain's message for errSecItemNotFound, not null; a delete of a missing item
    // stays a success.
    EXPECT_EQ(reveal("app.one", "token", "keychain:v1:token").refusal, kItemNotFound);
    EXPECT_EQ(remove("app.one", "token"), Json(nullptr));
    EXPECT_EQ(remove("app.one", "never-stored"), Json(nullptr));
    // The reference matches its key, so the call gets past the checks and fails only at the store.
    EXPECT_EQ(reveal("app.one", "never-stored", "keychain:v1:never-stored").refusal, kItemNotFound);
}

TEST_F(SecretCommands, ValuesComeBackByteForByteUnderEveryKindOfKey) {
    // 8 characters of each permitted kind and 152 more make 160, the longest key there may be.
    const std::string longest_key = "Az09-._:" + std::string(152, 'k');
    // An empty secret is stored and is not the same as none. "before\0after" has 12 bytes, which a
    // C string would cut to 6. The JSON row holds text that looks like a reference and must come
    // back untouched, since only the argument is read as one, not the stored value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"spaces", "  padded value \n"},
        {"unicode", "p\xC3\xA4ss \xE2\x9C\x93 \xF0\x9F\x94\x91"},
        {"with.nul:inside", "before\0after"s},
        {"a_json-text", R"({"user":"me","password":"keychain:v1:x"})"},
        {longest_key, std::string(20000, 'x')},
    };
    for (const auto& [key, secret] : cases) {
        EXPECT_EQ(protect("app.one", key, secret), Json("keychain:v1:" + key));
        EXPECT_EQ(revealed("app.one", key, "keychain:v1:" + key), Json(secret)) << key;
    }
}

TEST_F(SecretCommands, RevealGivesBackAnyTextThatIsNoReference) {
    // Stored under the very key used below, so a text wrongly taken for a reference would give
    // "hidden" instead of itself.
    protect("app.one", "k", "hidden");
    // A reference has to begin exactly with "keychain:v1:" or "keychain:v2:". "keychain:v1"
    // without its last colon is plain text and comes back, while with the colon it is a reference
    // to an empty key and is refused. Another case, version or separator, or a space in front,
    // makes it plain text too.
    for (const std::string& text : {""s, "keychain:v1"s, "short"s, "plain text"s, "Keychain:v1:k"s, "KEYCHAIN:V2:k"s,
                                   "keychain:v3:k"s, " keychain:v1:k"s, "keychain;v1:k"s})
        EXPECT_EQ(revealed("app.one", "k", text), Json(text));
}

TEST_F(SecretCommands, AReferenceMustNameTheKeyItIsRevealedUnder) {
    protect("app.one", "k", "hidden");
    protect("app.one", "other", "also hidden");
    // The rest after the prefix is compared exactly, so "K" and "k " do not match "k", and "other"
    // is refused although the same application owns that item. In the v2 rows the key does not
    // match either, yet the text is about the application: that check comes first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"keychain:v1:", kKeyMismatch},
        {"keychain:v1:other", kKeyMismatch},
        {"keychain:v1:K", kKeyMismatch},
        {"keychain:v1:k ", kKeyMismatch},
        {"keychain:v2:other", kApplicationMismatch},
        {"keychain:v2:", kApplicationMismatch},
    };
    for (const auto& [text, refused] : cases)
        EXPECT_EQ(reveal("app.one", "k", text).refusal.value_or("<resolved>"), refused) << text;
}

TEST_F(SecretCommands, EachApplicationHasItsOwnItemOfAKey) {
    // Both calls return the same reference, as it names only the key. Which item is meant follows
    // from the application that makes the call.
    EXPECT_EQ(protect("app.one", "token", "one's"), protect("app.two", "token", "two's"));
    EXPECT_EQ(revealed("app.one", "token", "keychain:v1:token"), Json("one's"));
    EXPECT_EQ(revealed("app.two", "token", "keychain:v1:token"), Json("two's"));
    remove("app.one", "token");
    EXPECT_EQ(reveal("app.one", "token", "keychain:v1:token").refusal, kItemNotFound);
    // The removal for app.one must not have touched the item of the same key that app.two keeps.
    EXPECT_EQ(revealed("app.two", "token", "keychain:v1:token"), Json("two's"));
}

TEST_F(SecretCommands, ProtectsOfOneKeyAtOnceAllSucceedAndRemoveLeavesNoneBehind) {
    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < 8; ++i) {
        // Each call gets a thread of its own, so the eight protects really overlap. The number is
        // captured by value because the loop changes it.
        replies.push_back(std::async(std::launch::async, [this, i] {
            return call(kProtect, {{"applicationId", "app.one"}, {"key", "shared"}, {"value", std::to_string(i)}});
        }));
    }
    for (auto& reply : replies) EXPECT_EQ(reply.get().value, Json("keychain:v1:shared"));
    const Json kept = revealed("app.one", "shared", "keychain:v1:shared");
    ASSERT_TRUE(kept.is_string());
    // Which of the eight comes last is open, so only the shape is checked: one digit from 0 to 7,
    // not a mix of several values.
    EXPECT_EQ(kept.get<std::string>().size(), 1u) << kept;
    EXPECT_EQ(remove("app.one", "shared"), Json(nullptr));
    // Had the overlapping calls created several items for the key, one remove could leave another
    // behind and this reveal would still find it.
    EXPECT_EQ(reveal("app.one", "shared", "keychain:v1:shared").refusal, kItemNotFound);
}

TEST_F(SecretCommands, AStoredSecretThatIsNotUtf8IsRefused) {
    // Stored directly, because the JSON text of a call cannot carry such bytes: FF and FE occur
    // nowhere in valid UTF-8.
    ASSERT_TRUE(store_secret({"app.one", "raw"}, "ok\xFF\xFE"));
    EXPECT_EQ(reveal("app.one", "raw", "keychain:v1:raw").refusal, "stored Keychain secret is not valid UTF-8");
}

TEST_F(SecretCommands, RevealSystemIsAlwaysNull) {
    protect("app.one", "k", "hidden");
    // One key with a stored secret and one without: the answer does not give away which is which.
    for (const char* key : {"k", "nothing-there"})
        EXPECT_EQ(value(kRevealSystem, {{"applicationId", "app.one"}, {"key", key}}), Json(nullptr)) << key;
}

// The mount credentials, as the environment manager keeps them, and the mount application's
// package in the system-wide root or in the user's own.
class MountCredentials : public SecretCommands {
protected:
    MountCredentials() {
        // The bundle is one fixed item in a store that outlives the tests, so a leftover of an
        // earlier test is removed first. Deleting a missing item succeeds, so this also holds for
        // the first test.
        EXPECT_TRUE(delete_secret(mount_credentials_item));
        install_mount_application(system_root / "mount");
    }

    // The registry as discovery leaves it with the mount application's package folder there.
    void install_mount_application(const stdfs::path& package) {
        packages::RegistryTable table;
        table.emplace(std::string(mount_application_id), application(package, {"secrets:readWrite"}));
        // This one lies in the system root as well and has the permission, so when it is refused
        // the bundle the reason can only be its id.
        table.emplace("app.one", application(system_root / "one", {"secrets:readWrite"}));
        register_applications(std::move(table));
    }
    // A v2 reference names an entry inside the shared bundle, not an item of the application's
    // own.
    Reply reveal_entry(const std::string& application_id, const std::string& key) {
        return reveal(application_id, key, "keychain:v2:" + key);
    }

    // Resolves links in the part of the path that exists and accepts one that does not, so the
    // tests need no such folder on the machine.
    const stdfs::path system_root = stdfs::weakly_canonical(packages::kSystemApplicationsRoot);
    const std::string mount{mount_application_id};
};

TEST_F(MountCredentials, TheSystemWideMountApplicationReadsTheEntryOfItsKey) {
    // The member "token" stands there twice on purpose: the reader accepts it and the last one
    // counts.
    ASSERT_TRUE(store_secret(mount_credentials_item, R"({"token":"first","user":"me","token":"last"})"));
    EXPECT_EQ(reveal_entry(mount, "user").value, Json("me"));
    EXPECT_EQ(reveal_entry(mount, "token").value, Json("last"));
    // The bundle was found and only the entry is not in it, which has its own text, apart from
    // that of a missing item.
    EXPECT_EQ(reveal_entry(mount, "absent").refusal, "secret is missing from the Keychain bundle");
    // The bundle is never an item of the mount application's own.
    EXPECT_EQ(reveal(mount, "user", "keychain:v1:user").refusal, kItemNotFound);
}

TEST_F(MountCredentials, NoBundleGivesTheMessageOfAMissingItem) {
    // The constructor has deleted the bundle and nothing is stored here, so the right application
    // gets past its check and fails at the store.
    EXPECT_EQ(reveal_entry(mount, "token").refusal, kItemNotFound);
}

TEST_F(MountCredentials, OnlyTheMountApplicationFromTheSystemRootMayReadIt) {
    // Stored before the refusals, so that they cannot come from a missing bundle.
    ASSERT_TRUE(store_secret(mount_credentials_item, R"({"token":"secret"})"));
    EXPECT_EQ(reveal_entry("app.one", "token").refusal, kApplicationMismatch);

    // The same id in a package of the user's own root, or in a folder deeper in the system root.
    for (const stdfs::path& package : {user_root / "mount", system_root / "nested" / "mount", system_root}) {
        install_mount_application(package);
        EXPECT_EQ(reveal_entry(mount, "token").refusal, kApplicationMismatch) << package;
    }
    // Back in its proper place the same id reads the entry, so the refusals came from the location
    // and do not last.
    install_mount_application(system_root / "mount");
    EXPECT_EQ(reveal_entry(mount, "token").value, Json("secret"));
}

TEST_F(MountCredentials, ABundleThatIsNoObjectOfTextsIsRefusedWithTheReadersText) {
    // The columns count within the bundle: in {"token":5} the 5 is the tenth character. The third
    // row breaks off after 12 characters, before its closing brace. An empty bundle is there but
    // cannot be read, so it is invalid and not missing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"token":5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"(["token"])", "invalid type: sequence, expected a map at line 1 column 9"},
        {R"({"token":"a")", "EOF while parsing an object at line 1 column 12"},
        {"", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& [bundle, fault] : cases) {
        // Each round overwrites the one bundle item, so no row sees the text of the row before.
        ASSERT_TRUE(store_secret(mount_credentials_item, bundle));
        EXPECT_EQ(reveal_entry(mount, "token").refusal, "stored Keychain bundle is invalid: " + fault) << bundle;
    }
}

}  // namespace
}  // namespace vantrel::sdk::secrets
