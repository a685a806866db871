// embed_assets <folder> <output.cpp> <output.h> <symbol>
//
// Compresses every file below <folder> with Brotli and writes the C++ source of an AssetTable
// holding them, reached through `const vantrel::shell::AssetTable& <symbol>();`, declared in
// <output.h>. An output whose contents did not change is left untouched.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fs/atomic_write.h"
#include "shell/assets/embed/asset_files.h"
#include "shell/assets/embed/brotli_compress.h"
#include "shell/assets/embed/table_source.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::shell::embed;

ErrorOr<void> write_if_changed(const fs::path& target, const std::string& bytes) {
    if (auto existing = read_whole_file(target); existing && *existing == bytes) return {};
    return vantrel::fs::write_file_atomically(target, bytes);
}

ErrorOr<void> embed(const fs::path& folder, const fs::path& source, const fs::path& header,
                    const std::string& symbol) {
    if (!is_identifier(symbol)) return make_error("not a C++ identifier: " + symbol);
    const auto files = TRY(list_asset_files(folder));
    if (files.empty()) return make_error("no files to embed in " + folder.string());

    std::vector<CompressedAsset> assets;
    assets.reserve(files.size());
    for (const auto& file : files) {
        const std::string bytes = TRY(read_whole_file(file.path));
        assets.push_back({file.key, TRY(brotli_compress(bytes))});
    }
    TRY(write_if_changed(header, table_header(symbol)));
    TRY(write_if_changed(source, table_source(assets, symbol, header.filename().string())));
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: embed_assets <folder> <output.cpp> <output.h> <symbol>\n");
        return 2;
    }
    if (auto result = embed(argv[1], argv[2], argv[3], argv[4]); !result) {
        std::fprintf(stderr, "embed_assets: %s\n", result.error().chain().c_str());
        return 1;
    }
    return 0;
}
