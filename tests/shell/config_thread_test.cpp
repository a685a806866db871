// The built-in configuration's own thread: its name, its result, and a build that fails on it.
#include "shell/config_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

namespace vantrel::shell {
namespace {

// Written on the build's thread and read by the test without a lock, which holds only because the
// build has finished when build_configuration_on_its_own_thread returns.
std::string seen_name;
std::size_t seen_stack = 0;

AppConfig named_build() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen_name = name;
    pthread_attr_t attributes;
    // A successful call fills attributes that must be destroyed again. If it fails, seen_stack
    // stays 0 and the stack check fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &seen_stack);
        pthread_attr_destroy(&attributes);
    }
    AppConfig config;
    config.product_name = "built";
    return config;
}

AppConfig failing_build() { throw std::runtime_error("the version is not a semantic version"); }

TEST(ConfigThread, BuildsOnAThreadNamedAfterItsTaskWithAnEightMebibyteStack) {
    auto config = build_configuration_on_its_own_thread(named_build, "gen-context-and-more", "failed");
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(config->product_name, "built");
    EXPECT_EQ(seen_name, "gen-context-and");  // the kernel keeps 15 bytes
    EXPECT_GE(seen_stack, 8u * 1024 * 1024);
}

TEST(ConfigThreadDeathTest, AFailedBuildWritesOneLineAndEndsWithStatus101) {
    // The threadsafe style runs the test program afresh for the child, which matters because the
    // statement under test starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so further output on standard error, such as the
    // exception's own text, would fail the test.
    EXPECT_EXIT((void)build_configuration_on_its_own_thread(failing_build, "gen-context",
                                                            "the generated context failed during its creation"),
                ::testing::ExitedWithCode(101), "^the generated context failed during its creation\n$");
}

}  // namespace
}  // namespace vantrel::shell
