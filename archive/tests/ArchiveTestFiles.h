#pragma once
// Records as the SMS library fills them.
#include <algorithm>
#include <string_view>

#include "contracts/ISms.h"

namespace korven::archive {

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
