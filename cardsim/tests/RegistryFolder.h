#pragma once
// A private runtime folder for the simulated cards' registry, set as
// XDG_RUNTIME_DIR for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace korven::cardsim {

class RegistryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korven-registry-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        runtime_ = pattern;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        std::filesystem::remove_all(runtime_);
    }
    std::filesystem::path runtime_;
    std::string old_;
};

}  // namespace korven::cardsim
