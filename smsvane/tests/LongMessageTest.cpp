// Where a long text is cut into parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smsvane/LongMessage.h"

using namespace korven;
using namespace korven::sms;

namespace {

// Sizes are in UTF-16 units, not septets or characters: '{' counts one although it takes two
// septets, and a surrogate pair counts two.
std::vector<std::size_t> sizes(const SplitMessage& m) {
    std::vector<std::size_t> out;
    for (const auto& p : m.parts) out.push_back(p.size());
    return out;
}

TEST(SplitMessage, PartSizesByAlphabet) {
    struct Row {
        const char* name;
        std::u16string text;
        bool forceUcs2;
        bool ucs2;
        std::vector<std::size_t> parts;
    };
    // A single message holds 160 septets or 70 UCS-2 units, a part of a split one 153 or 67. So 81
    // '{' make 162 septets and split: 76 of them (152 septets) fill part one and 5 remain. In the
    // surrogate row the pair would end at unit 68, so part two gets 2 + 10 + 1 = 13. Empty text
    // still gives one part, of size 0.
    const Row rows[] = {
        {"empty", u"", false, false, {0}},
        {"gsm_160_fits", std::u16string(160, u'a'), false, false, {160}},
        {"gsm_161_splits", std::u16string(161, u'a'), false, false, {153, 8}},
        // 152 letters then '{' (two septets): the escape pair is not cut.
        {"escape_not_cut", std::u16string(152, u'a') + u"{" + std::u16string(10, u'b'), false, false, {152, 11}},
        {"extension_fits_at_160_septets", std::u16string(80, u'{'), false, false, {80}},
        {"extension_counts_twice", std::u16string(81, u'{'), false, false, {76, 5}},
        {"ucs2_70_fits", std::u16string(70, u'\u4F60'), false, true, {70}},
        {"ucs2_71_splits", std::u16string(71, u'\u4F60'), false, true, {67, 4}},
        {"forced_ucs2", u"abc", true, true, {3}},
        // 66 characters then a surrogate pair: the pair moves to part two.
        {"surrogate_not_cut", std::u16string(66, u'x') + u"\U0001F600" + std::u16string(10, u'y') + u"\u4F60", false,
         true, {66, 13}},
    };
    for (const auto& row : rows) {
        const SplitMessage m = splitMessage(row.text, row.forceUcs2);
        EXPECT_EQ(m.ucs2, row.ucs2) << row.name;
        EXPECT_EQ(sizes(m), row.parts) << row.name;
        // Joining the parts shows a character lost, doubled or moved at a cut, which sizes alone
        // can miss.
        std::u16string joined;
        for (const auto& p : m.parts) joined += p;
        EXPECT_EQ(joined, row.text) << row.name;
    }
}

TEST(SplitMessage, PartRecordsShareOneReference) {
    // 200 letters exceed 160 septets, so they give two parts, of 153 and 47.
    const auto records = partRecords(splitMessage(std::u16string(200, u'a')), u"+123", 42, 24, true);
    ASSERT_EQ(records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].concatenated, 1);
        EXPECT_EQ(records[i].reference, 42);
        EXPECT_EQ(records[i].parts, 2);
        // Sequence numbers start at 1; decodePdu ignores a concatenation element with sequence 0.
        EXPECT_EQ(records[i].sequence, i + 1);
        EXPECT_EQ(records[i].statusReport, 1);
        EXPECT_EQ(records[i].validity, 24);
        EXPECT_EQ(std::u16string(records[i].address), u"+123");
    }
    const auto one = partRecords(splitMessage(u"hi"), u"1", 42, 0, false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].concatenated, 0);  // a one-part message goes without header
    EXPECT_EQ(one[0].length, 2);
}

} // namespace
