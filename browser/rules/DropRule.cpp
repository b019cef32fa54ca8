/*
 * Decides from the bits of two category codes whether dragged rows may be copied onto a tree node,
 * and finds the copy command for that node.
 */
#include "browser/rules/DropRule.h"

#include "browser/rules/InfoCommands.h"
#include "resources/MenuData.h"
#include "store/CategoryTable.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

constexpr std::uint32_t kRootLow = 0xFFFF;

}  // namespace

bool dropAllowed(std::uint32_t source, std::uint32_t target) {
    const std::uint32_t kind = store::categoryKind(source);
    if (kind != store::kKindPhonebook && kind != store::kKindMemos) return false;
    if (source > store::kLastCategoryCode || kind != store::categoryKind(target)) return false;
    const std::uint32_t from = source & 0xFFFF, to = target & 0xFFFF;
    // The low words are sets of storage bits: source 0x3 on target 0x2 shares 0x2 and is refused.
    // So is a target without a copy command.
    return from != 0 && from != kRootLow && (from & to) == 0 && copyCommandOf(target) != 0;
}

unsigned copyCommandOf(std::uint32_t target) {
    if ((target & 0xFFFF) == kRootLow) return 0;
    for (unsigned id :
         {kCmdCopyToComputer, kCmdCopyToPhoneMemory, kCmdCopyToSim1, kCmdCopyToSim2, kCmdCopyToSim3, kCmdCopyToSim4})
        if (copyTarget(id) == (target & 0xFFFF)) return id;
    return 0;
}

}  // namespace korven::browser
