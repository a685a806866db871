// A small embedded asset table for tests, compressed with Brotli the way the build does it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/assets/asset_table.h"

namespace vantrel::shell::testing_support {

class TestAssets {
public:
    explicit TestAssets(const std::map<std::string, std::string>& files);
    [[nodiscard]] const AssetTable& table() const { return *table_; }

private:
    std::map<std::string, std::basic_string<unsigned char>> compressed_;
    std::vector<EmbeddedAsset> entries_;
    std::unique_ptr<AssetTable> table_;
};

}  // namespace vantrel::shell::testing_support
