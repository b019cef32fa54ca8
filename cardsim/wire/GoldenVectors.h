#pragma once
// The card protocol's records as literal bytes, from docs/card-protocol.md.
// The simulated card's codec and the components' codec are each pinned to
// these same vectors, so neither can drift with the other.
namespace korven::golden {

struct ContactVector {
    const char* label;
    const char* hex;
    int index, group;
    const char16_t* name;
    const char* mobile;
    const char* office;
    const char* home;
    const char* fax;
    const char16_t* email;
};
inline constexpr ContactVector kContacts[] = {
    // The protocol document's example: slot 3, group 2, "张A", mobile "+861",
    // home "22", e-mail "a@b".
    {"documentExample", "00030002025f200041042b383631000232320003006100400062", 3, 2, u"张A", "+861", "", "22", "", u"a@b"},
    {"allEmpty", "00000000000000000000", 0, 0, u"", "", "", "", "", u""},
};

struct MemoVector {
    const char* label;
    const char* hex;
    int index, cycle;
    int alarm[5], start[5], end[5];  // year, month, day, hour, minute
    int weekdays;
    bool fromEditor, wideText;
    const char16_t* title;
};
inline constexpr MemoVector kMemos[] = {
    {"meeting",
     "0001000107ea0c0f081e07ea0c0f090007ea0c0f0a003e03024f1a8bae",
     1, 1, {2026, 12, 15, 8, 30}, {2026, 12, 15, 9, 0}, {2026, 12, 15, 10, 0}, 0x3e, true, true, u"会议"},
};

// The 28-byte group wire record (AT##MMI61/63, and behind the length word
// 001c of AT##MMI64).
struct GroupVector {
    const char* label;
    const char* hex;
    bool bigEndian;
    int id, attribute, members;
    const char16_t* name;
};
inline constexpr GroupVector kGroups[] = {
    {"wideBigEndian", "0003000100045bb64eba000000000000000000000000000000000005", true, 3, 0, 5, u"家人"},
    {"wideLittleEndian", "030000010400b65bba4e000000000000000000000000000000000500", false, 3, 0, 5, u"家人"},
    {"narrowName", "00070100000646616d696c7900000000000000000000000000000000", true, 7, 1, 0, u"Family"},
};

// Zero-run packing of AT##MMI lines (handshake versions other than 1).
struct PackVector {
    const char* label;
    const char* line;
    const char* packed;
};
inline constexpr PackVector kPacking[] = {
    {"recordReply", "MMI001c0003000100045bb64eba000000000000000000000000000000000005", "MMI001c0003000100045bb64ebaxx00235"},
    {"trailingRun", "MMI00070100000646616d696c7900000000000000000000000000000000", "MMI00070100000646616d696c79xx001f0"},
    {"twelveZeros", "10000000000002", "1xx000c2"},
    {"sixZerosStay", "a000000", "a000000"},
    {"lastCharacterNeverPacked", "a0000000", "a0000000"},
};

// +CCLK time texts.
struct ClockVector {
    const char* label;
    const char* text;
    bool valid;
    int fields[6];  // two-digit year, month, day, hour, minute, second
    int zoneQuarters;
};
inline constexpr ClockVector kClocks[] = {
    {"quotedWithZone", "\"26/12/15,18:30:05+32\"", true, {26, 12, 15, 18, 30, 5}, 32},
    {"negativeZone", "99/01/31,00:00:59-8", true, {99, 1, 31, 0, 0, 59}, -8},
    {"noZone", "00/02/29,23:59:00", true, {0, 2, 29, 23, 59, 0}, 0},
    {"monthThirteen", "26/13/01,00:00:00", false, {}, 0},
    {"zoneTooWide", "26/12/15,18:30:05+100", false, {}, 0},
    {"commaForSlash", "26,12/15,18:30:05", false, {}, 0},
};

} // namespace korven::golden
