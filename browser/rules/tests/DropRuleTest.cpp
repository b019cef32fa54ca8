#include <gtest/gtest.h>

#include "browser/rules/DropRule.h"
#include "resources/MenuData.h"

namespace korven::browser {
namespace {

using namespace korven::resources;

TEST(DropRule, OnlyAnotherStorageOfTheSameKindTakesRowsFromOneStorage) {
    struct Case {
        std::uint32_t source, target;
        bool allowed;
    };
    const Case cases[] = {
        {0x10002, 0x10001, true},  // card memory onto the computer
        {0x10002, 0x10002, false},  // onto its own storage
        {0x10004, 0x10200, true},  // SIM1 onto SIM4
        {0x1FFFF, 0x10001, false},  // from the phonebook root
        {0x10002, 0x1FFFF, false},  // onto the root
        {0x10001, 0x20002, false},  // phonebook onto memos
        {0x20001, 0x20002, true},  // computer memos onto the card
        {0x30001, 0x30002, false},  // groups are no storages
        {0x10000, 0x10001, false},  // no source storage
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropAllowed(c.source, c.target), c.allowed) << std::hex << c.source << " " << c.target;
}

TEST(DropRule, EachStorageNodeStandsForItsCopyCommand) {
    EXPECT_EQ(copyCommandOf(0x10001), kCmdCopyToComputer);
    EXPECT_EQ(copyCommandOf(0x20002), kCmdCopyToPhoneMemory);
    EXPECT_EQ(copyCommandOf(0x10100), kCmdCopyToSim3);
    EXPECT_EQ(copyCommandOf(0x1FFFF), 0u);
}

}  // namespace
}  // namespace korven::browser
