/*
 * Copies the store's linked category nodes into a nested tree of plain values for the window.
 * buildCategoryTree walks the roots, shown decides which nodes appear, and itemOf copies a node
 * and then its children recursively. The result keeps no pointers into the nodes.
 */
#include "browser/rules/CategoryTree.h"

#include "contracts/StorageLocation.h"
#include "link/MmiReply.h"

namespace korven::browser {

using namespace korven::store;

int simOfCode(std::uint32_t code) {
    if (categoryKind(code) != kKindPhonebook || code > kLastCategoryCode) return 0;
    return korven::simSlotOf(categoryLow(code));
}

namespace {

// The message root is refused here whatever showMessages says, because buildCategoryTree adds it
// by hand. A code that is no SIM gives sim 0 and passes the last test.
bool shown(const CategoryNode& node, bool calendarEnabled, int simMask) {
    if (node.code == categoryCode(kKindMessages, kRootLow) || node.code == categoryCode(kKindGroups, kRootLow))
        return false;
    if (node.code == categoryCode(kKindMemos, kRootLow) && !calendarEnabled) return false;
    const int sim = simOfCode(node.code);
    return sim == 0 || link::isSimSlotAvailable(simMask, sim);
}

TreeItem itemOf(const CategoryNode& node, bool calendarEnabled, int simMask) {
    TreeItem item{node.code, node.text, node.image, node.selectedImage, {}};
    // A child that is not shown takes its whole subtree with it.
    for (const CategoryNode* child = node.firstChild; child; child = child->next)
        if (shown(*child, calendarEnabled, simMask)) item.children.push_back(itemOf(*child, calendarEnabled, simMask));
    return item;
}

} // namespace

std::vector<TreeItem> buildCategoryTree(const CategoryNodes& nodes, bool calendarEnabled, int simMask,
                                        bool showMessages) {
    std::vector<TreeItem> roots;
    for (const CategoryNode* root = &nodes[kMessagesRootNode]; root; root = root->next)
        if (shown(*root, calendarEnabled, simMask)) roots.push_back(itemOf(*root, calendarEnabled, simMask));
    if (showMessages) {
        const CategoryNode& messages = nodes[kMessagesRootNode];
        TreeItem item{messages.code, messages.text, messages.image, messages.selectedImage, {}};
        // The folders directly below the root skip the shown test; deeper levels go through it in
        // itemOf.
        for (const CategoryNode* child = messages.firstChild; child; child = child->next)
            item.children.push_back(itemOf(*child, calendarEnabled, simMask));
        roots.push_back(std::move(item));
    }
    return roots;
}

} // namespace korven::browser
