#pragma once
// A fresh folder per test for the archive's file, and records as the SMS
// library fills them.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "contracts/ISms.h"

namespace korven::archive {

inline std::filesystem::path freshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("korven-archive-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

template <std::size_t N>
void put(char16_t (&field)[N], std::u16string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    text.copy(field, n);
    field[n] = 0;
}

// A received message as listAll or parseDeliver leaves it.
inline SmsRecord cardRecord(std::u16string_view from, std::u16string_view time, std::u16string_view text,
                            int status = 1, int ref = 0, int parts = 0, int sequence = 0) {
    SmsRecord r{};
    put(r.address, from);
    put(r.timestamp, time);
    put(r.text, text);
    r.length = int(text.size());
    r.status = status;
    r.concatenated = parts > 1;
    r.reference = ref;
    r.parts = parts;
    r.sequence = sequence;
    return r;
}

}  // namespace korven::archive
