// A fake server started as a child of one test: it reports its loopback port as one line on its
// standard output, appends every request it receives to a JSON-lines file, and exits when its
// standard input closes, which the destructor does before waiting for it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/spawn/spawn.h"
#include "support/event_wait.h"

namespace vantrel::test_support {

class FakeServerChild {
public:
    // `requests` is made empty before the start.
    FakeServerChild(std::string program, std::vector<std::string> args, std::filesystem::path requests)
        : requests_(std::move(requests)) {
        std::ofstream(requests_).flush();
        process::SpawnSpec spec;
        spec.program = std::move(program);
        spec.args = std::move(args);
        spec.in = process::Stdio::pipe;
        spec.out = process::Stdio::pipe;
        auto child = process::spawn(spec);
        if (!child) {
            ADD_FAILURE() << "cannot start " << spec.program << ": " << child.error().message;
            return;
        }
        stdin_ = child->take_stdin();
        UniqueFd out = child->take_stdout();
        child_.emplace(std::move(*child));
        // The port line, within the bound of any event (a child that never writes it fails the test
        // instead of hanging it).
        std::string line;
        const auto give_up = std::chrono::steady_clock::now() + kEventLimit;
        for (char c = 0; c != '\n';) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
            pollfd ready{out.get(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
            if (::read(out.get(), &c, 1) != 1) break;
            if (c != '\n') line.push_back(c);
        }
        port_ = line.empty() ? 0 : std::stoi(line);
        if (port_ == 0) ADD_FAILURE() << spec.program << " did not report its port";
    }

    FakeServerChild(const FakeServerChild&) = delete;
    FakeServerChild& operator=(const FakeServerChild&) = delete;

    ~FakeServerChild() {
        stdin_.reset();
        if (child_) (void)child_->wait();
    }

    [[nodiscard]] int port() const { return port_; }

    // Every request received so far, one JSON object each, in arrival order.
    // The requests recorded so far. The server may be writing a line right now: only lines
    // whose line feed has arrived are read.
    [[nodiscard]] std::vector<nlohmann::json> requests() const {
        std::ifstream in(requests_, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<nlohmann::json> out;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            if (end > start) out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        return out;
    }

private:
    std::filesystem::path requests_;
    std::optional<process::Child> child_;
    UniqueFd stdin_;
    int port_ = 0;
};

}  // namespace vantrel::test_support
