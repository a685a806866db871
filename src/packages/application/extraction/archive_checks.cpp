/*
 * Refuses an archive by its declared entry count first, then entry by entry by its local header
 * and the running size total, and writes nothing.
 */
#include "packages/application/extraction/archive_checks.h"

#include "packages/application/extraction/extraction_texts.h"

namespace vantrel::packages::extraction {

ErrorOr<void> check_archive_before_writing(const zip::Archive& archive) {
    const auto& entries = archive.entries();
    if (archive.declared_entries() > max_entries) return make_error(texts::too_many_entries());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (auto header = archive.check_local_header(i); !header)
            return make_error(texts::could_not_inspect_entry(i, header.error().chain()));
        // The overflow is tested before the limit, since a wrapped sum could look small. A total
        // of exactly 536870912 bytes still passes.
        if (__builtin_add_overflow(total, entries[i].uncompressed_size, &total) || total > max_total_size)
            return make_error(texts::over_size_limit());
    }
    return {};
}

}  // namespace vantrel::packages::extraction
