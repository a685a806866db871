// The local server's file routes against the same work done directly in C++ in this process:
// listing a folder of 10,000 entries (POST "/api/ifs") and saving a 1 MiB JSON body
// (POST "/api/ifs/save"). Each round times the route and the direct call one right after the
// other, the one that goes first alternating; medians over the rounds, with the lowest and
// highest round.
#include <unistd.h>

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
#include "summary.h"
#include "support/net_clients.h"
#include "support/tov_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vantrel;

namespace {

double time_ms(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The route's times and the direct call's, over `rounds` rounds.
std::pair<bench::Samples, bench::Samples> in_rounds(int rounds, const std::function<void()>& route,
                                                    const std::function<void()>& direct) {
    std::pair<bench::Samples, bench::Samples> times;
    for (int round = 0; round < rounds; ++round)
        bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            if (side == 0)
                times.first.add(time_ms(route));
            else
                times.second.add(time_ms(direct));
        });
    return times;
}

void print_pair(const char* route_name, const std::pair<bench::Samples, bench::Samples>& times) {
    std::printf("  %-20s %s\n  %-20s %s\n  %-20s %.2f\n", route_name, bench::median_and_spread(times.first, 2).c_str(),
                "direct", bench::median_and_spread(times.second, 2).c_str(), "ratio",
                times.first.median() / times.second.median());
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
    tov::IfsPost post{"folder", folder.string(), ""};
    const auto list = in_rounds(
        rounds, [&] { listed_bytes = testing::http_request("POST", "/api/ifs", json_type, list_body).body().size(); },
        [&] { (void)tov::serialize_file_node(tov::list_tree_nodes(post)); });

    const std::string save_body = json::write(json::Value{{"path", saved.string()}, {"content", content}});
    int status = 0;
    const auto save = in_rounds(
        rounds, [&] { status = testing::http_request("POST", "/api/ifs/save", json_type, save_body).result_int(); },
        [&] {
            // The same work as the route: read the body as the record, then save it.
            auto record = json::read<tov::IfsSave>(save_body);
            (void)tov::save_json_file(*record);
        });

    std::printf("%d alternating rounds, milliseconds: median (lowest-highest)\n", rounds);
    std::printf("list a folder of 10,000 entries (%zu bytes of JSON)\n", listed_bytes);
    print_pair("POST /api/ifs", list);
    std::printf("save a %zu-byte JSON body (status %d)\n", save_body.size(), status);
    print_pair("POST /api/ifs/save", save);
    bench::print_summary("list 10,000 entries ms, POST /api/ifs vs direct", list.first, list.second, 2);
    bench::print_summary("save 1 MiB JSON ms, POST /api/ifs/save vs direct", save.first, save.second, 2);
    tov.stop();
    tov.wait_exit();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
