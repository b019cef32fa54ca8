#pragma once
// Update hints of the main document that carry a received card text, and
// the record that goes with them.
#include <cstdint>

namespace korven::status {

enum Hint : unsigned {
    HintSignalQuality = 1230,  // text holds "+CSQ:"
    HintOperator = 1231,       // text holds "+COPS:" but not "+COPS: ("
    HintRegistration = 1233,   // text holds "+CREG:"
};

// Valid only during the update call that carries it.
struct HintText {
    std::int32_t count;  // bytes before the terminating zero
    const char* text;    // zero-terminated, 8-bit as received
};

} // namespace korven::status
