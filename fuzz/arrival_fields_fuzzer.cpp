// The field reader and the typed readers of +CMTI and +CLIP on any line:
// every field lies inside the line, an index is one the SMS library can
// read, and a caller's number holds only dialling characters.
//   bytes: one line as the card might send it
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "link/exchange/ArrivalFields.h"
#include "link/exchange/FieldReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    korven::atlink::FieldReader fields(line);
    std::size_t count = 0;
    while (const auto field = fields.next()) {
        korven::fuzz::require(
            field->text.empty() || (field->text.data() >= line.data() &&
                                    field->text.data() + field->text.size() <= line.data() + line.size()),
            "a field lies inside its line");
        korven::fuzz::require(++count <= size + 1, "a line has at most one field more than it has bytes");
    }
    for (const std::string_view prefix : {"+CMTI: ", "+CLIP: "}) {
        const std::string prefixed = std::string(prefix) + std::string(line);
        if (const auto slot = korven::atlink::newMessageSlotOf(prefixed)) {
            korven::fuzz::require(korven::atlink::isMessageIndex(slot->index), "an index the library can read");
            korven::fuzz::require(slot->storage.size() <= 8, "a storage name is short");
            for (char c : slot->storage) korven::fuzz::require(c >= 'A' && c <= 'Z', "a storage name is letters");
        }
        const std::string number = korven::atlink::callerNumberOf(prefixed);
        korven::fuzz::require(number.size() <= 40, "a caller's number is bounded");
        for (char c : number)
            korven::fuzz::require((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#',
                                  "dialling characters only");
    }
    return 0;
}
