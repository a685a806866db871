// The local server's file routes against the same work done directly in C++ in this process:
// listing a folder of 10,000 entries (POST "/api/ifs") and saving a 1 MiB JSON body
// (POST "/api/ifs/save"). Both are timed over the same rounds in the same run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "subsystems/tov/server/logic/local_files.h"
#include "subsystems/tov/server/models/file_node.h"
#include "support/net_clients.h"
#include "support/tov_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vantrel;

namespace {

double median_ms(int rounds, const std::function<void()>& work) {
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    char tmpl[] = "/tmp/tov-api-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    const fs::path folder = dir / "entries";
    fs::create_directories(folder);
    for (int i = 0; i < 10000; ++i) std::ofstream(folder / ("entry-" + std::to_string(i) + ".txt")) << i;

    // A 1 MiB JSON document: an array of small objects.
    json::Value content = json::Value::array();
    while (json::write(content).size() < 1024 * 1024)
        content.push_back({{"name", "item " + std::to_string(content.size())}, {"value", content.size()}, {"ok", true}});
    const fs::path saved = dir / "saved.json";

    testing::TovProcess tov({.env = {{"SPDLOG_LEVEL", "warn"}}});
    if (!tov.wait_ready()) {
        std::fprintf(stderr, "tov-subsystem did not become ready\n%s", tov.log().c_str());
        return 1;
    }
    const testing::Headers json_type = {{"Content-Type", "application/json"}};

    const std::string list_body = json::write(json::Value{{"kind", "folder"}, {"path", folder.string()}});
    std::size_t listed_bytes = 0;
    double route_list = median_ms(rounds, [&] {
        listed_bytes = testing::http_request("POST", "/api/ifs", json_type, list_body).body().size();
    });
    tov::IfsPost post{"folder", folder.string(), ""};
    double direct_list = median_ms(rounds, [&] { (void)tov::serialize_file_node(tov::list_tree_nodes(post)); });

    const std::string save_body = json::write(json::Value{{"path", saved.string()}, {"content", content}});
    int status = 0;
    double route_save = median_ms(rounds, [&] {
        status = testing::http_request("POST", "/api/ifs/save", json_type, save_body).result_int();
    });
    double direct_save = median_ms(rounds, [&] {
        // The same work as the route: read the body as the record, then save it.
        auto record = json::read<tov::IfsSave>(save_body);
        (void)tov::save_json_file(*record);
    });

    std::printf("median over %d rounds (milliseconds)\n", rounds);
    std::printf("list a folder of 10,000 entries (%zu bytes of JSON)\n", listed_bytes);
    std::printf("  POST /api/ifs   %8.2f\n  direct          %8.2f\n  ratio           %8.2f\n", route_list,
                direct_list, route_list / direct_list);
    std::printf("save a %zu-byte JSON body (status %d)\n", save_body.size(), status);
    std::printf("  POST /api/ifs/save %8.2f\n  direct             %8.2f\n  ratio              %8.2f\n", route_save,
                direct_save, route_save / direct_save);
    tov.stop();
    tov.wait_exit();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
