#pragma once
// An ISms whose line parsers fill a record with preset address and text and
// remember the chunk they were given; every other operation fails.
#include <string>
#include <vector>

#include "smsvane/testing/SmsDouble.h"

namespace korven::dispatch::test {

class FakeSms final : public korven::testing::SmsDouble {
public:
    std::u16string address;
    std::u16string text;  // body of a "+CMT:" or status of a "+CDS:"
    std::vector<std::string> parsed;

    int parseDeliver(const char* chunk, SmsRecord* out) override { return fill("cmt:", chunk, out); }
    int parseStatusReport(const char* chunk, SmsRecord* out) override { return fill("cds:", chunk, out); }

private:
    int fill(const char* kind, const char* chunk, SmsRecord* out) {
        parsed.push_back(std::string(kind) + chunk);
        *out = SmsRecord{};
        address.copy(out->address, std::size(out->address) - 1);
        text.copy(out->text, std::size(out->text) - 1);
        return 1;
    }
};

} // namespace korven::dispatch::test
