/*
 * Stores, finds and deletes secrets in the user's keyring through libsecret. Each operation builds
 * an attribute table from the item's service and account, makes one synchronous call with the
 * shared schema, and turns a GError into an Error. These calls block their thread, so they belong
 * on the blocking pool. Small holders release the GLib and libsecret objects on every return path.
 */
#include "sdk/secrets/secret_store.h"

#include <memory>

#include <fmt/format.h>
#include <libsecret/secret.h>

#include "sdk/secrets/secrets_texts.h"

namespace vantrel::sdk::secrets {

namespace {

// Secrets are stored as the bytes of their text: the label and content type are for the
// user's own views of the keyring.
constexpr const char* content_type = "text/plain";

const SecretSchema* schema() {
    // The attribute names must match the keys that attributes() inserts. Static storage keeps the
    // returned pointer valid.
    static const SecretSchema own_schema = {
        "dev.vantrel.Vantrel.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr}},
    };
    return &own_schema;
}

struct UnrefTable {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct UnrefValue {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using TablePtr = std::unique_ptr<GHashTable, UnrefTable>;
using ValuePtr = std::unique_ptr<SecretValue, UnrefValue>;

// Where a call reports its failure; the error is freed with the holder.
class CallError {
public:
    CallError() = default;
    ~CallError() {
        if (raw_ != nullptr) g_error_free(raw_);
    }
    // Copying would free the same GError twice.
    CallError(const CallError&) = delete;
    CallError& operator=(const CallError&) = delete;

    GError** out() { return &raw_; }
    [[nodiscard]] bool failed() const { return raw_ != nullptr; }
    // Call only after failed() has returned true, since it reads through raw_.
    [[nodiscard]] Error error() const { return Error(texts::store_unavailable(raw_->message)); }

private:
    GError* raw_ = nullptr;
};

// The item's attributes, owning copies of both texts.
TablePtr attributes(ItemName item) {
    // The table frees keys and values with g_free, so even the constant names are inserted as GLib
    // copies.
    TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    // g_strndup takes the length and adds the terminating NUL that a string view need not have.
    g_hash_table_insert(table.get(), g_strdup("service"), g_strndup(item.service.data(), item.service.size()));
    g_hash_table_insert(table.get(), g_strdup("account"), g_strndup(item.account.data(), item.account.size()));
    return table;
}

}  // namespace

ErrorOr<void> store_secret(ItemName item, std::string_view secret) {
    const TablePtr table = attributes(item);
    const ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), content_type));
    const std::string label = fmt::format("Vantrel: {} {}", item.service, item.account);
    CallError error;
    // An item with the same attributes is replaced, so storing a key twice keeps the later secret.
    secret_password_storev_binary_sync(schema(), table.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                       nullptr, error.out());
    if (error.failed()) return std::unexpected(error.error());
    return {};
}

ErrorOr<std::optional<std::string>> find_secret(ItemName item) {
    const TablePtr table = attributes(item);
    CallError error;
    const ValuePtr value(secret_password_lookupv_binary_sync(schema(), table.get(), nullptr, error.out()));
    // A null value can mean failure or no such item, so the error has to be tested first.
    if (error.failed()) return std::unexpected(error.error());
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Built with the length, so NUL bytes inside the secret are kept.
    return std::string(bytes, length);
}

ErrorOr<void> delete_secret(ItemName item) {
    const TablePtr table = attributes(item);
    CallError error;
    // The returned flag is also false when nothing matched; only the error counts, so deleting an
    // absent item succeeds.
    secret_password_clearv_sync(schema(), table.get(), nullptr, error.out());
    if (error.failed()) return std::unexpected(error.error());
    return {};
}

}  // namespace vantrel::sdk::secrets
