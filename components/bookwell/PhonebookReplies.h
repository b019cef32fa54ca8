#pragma once
// Parsers of the 27.007 phonebook information responses, each from one line
// to a whole result or nothing.
#include <optional>
#include <string>
#include <string_view>

namespace korven::bookwell {

// +CPBS: "SM",2,250
struct StorageStatus {
    std::string storage;
    int used = 0;
    int total = 0;
};
std::optional<StorageStatus> parseCpbsRead(std::string_view line);

// +CPBR: (1-250),20,14
struct PhonebookLimits {
    int first = 0;
    int last = 0;
    int numberLength = 0;
    int nameLength = 0;
};
std::optional<PhonebookLimits> parseCpbrTest(std::string_view line);

// +CPBR: 1,"+4912345",145,"0042006F0062" (names in UCS2 hex). A number of
// type 145 without its "+" gets one.
struct PhonebookLine {
    int index = 0;
    std::string number;
    std::u16string name;
};
std::optional<PhonebookLine> parseCpbrEntry(std::string_view line);

// +CSCS: "GSM". Only a plain name (letters, digits, "-", "_") is taken: it
// is sent back to the card later.
std::optional<std::string> parseCscsRead(std::string_view line);

// +CPBW: 5 (the index an entry without one was written to)
std::optional<int> parseCpbwWritten(std::string_view line);

} // namespace korven::bookwell
