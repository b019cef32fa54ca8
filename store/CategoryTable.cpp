/*
 * Fills the caller's fixed array of tree nodes from a constant table of rows and links them into a
 * tree by raw pointers. Roots are chained to one another through next; each root's children hang
 * from its firstChild and are chained the same way. The pointers lead back into the caller's
 * array, so a copied or moved array still points into the old one.
 */
#include "store/CategoryTable.h"

namespace korven::store {
namespace {

struct NodeRow {
    std::uint32_t code;
    unsigned textId;
    int image;
    int parent;  // node index of the root, -1 for a root
};

// Roots first, then each root's children in chain order.
constexpr std::array<NodeRow, kFirstGroupNode> kNodes{{
    {0x0FFFF, kStrMessagesRoot, 0, -1},
    {0x1FFFF, kStrPhonebookRoot, 2, -1},
    {0x2FFFF, kStrCalendarRoot, 4, -1},
    {0x3FFFF, kStrGroupsRoot, 6, -1},
    {0x00001, kStrComputer, 8, 0},
    {0x00010, kStrInbox, 14, 0},
    {0x00020, kStrOutbox, 16, 0},
    {0x00040, kStrSent, 18, 0},
    {0x00080, kStrDrafts, 20, 0},
    {0x10001, kStrComputer, 8, 1},
    {0x10002, kStrPhoneMemory, 10, 1},
    {0x10004, kStrSim1, 12, 1},
    {0x10008, kStrSim2, 14, 1},
    {0x10100, kStrSim3, 16, 1},
    {0x10200, kStrSim4, 18, 1},
    {0x20001, kStrComputer, 8, 2},
    {0x20002, kStrPhoneMemory, 10, 2},
}};
constexpr int kGroupNodeImage = 8;

} // namespace

void buildCategoryNodes(CategoryNodes& nodes, const StringLookup& strings) {
    auto text = [&](unsigned id) {
        // An unset lookup and an empty answer are treated alike: both fall back to the built-in
        // text.
        std::u16string t = strings ? strings(id) : std::u16string{};
        if (t.empty()) t = builtinString(id);
        return t.substr(0, kMaxNodeText);
    };
    // Clears the links of an earlier build too; otherwise the group nodes would keep theirs.
    nodes = {};
    CategoryNode* lastRoot = nullptr;
    std::array<CategoryNode*, 4> lastChild{};
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const NodeRow& row = kNodes[i];
        CategoryNode& node = nodes[i];
        node.code = row.code;
        node.image = row.image;
        node.selectedImage = row.image + 1;
        node.text = text(row.textId);
        if (row.parent < 0) {
            if (lastRoot) lastRoot->next = &node;
            lastRoot = &node;
            continue;
        }
        // The first child hangs on its root, later ones on the child before: 0x00001 becomes
        // firstChild of node 0, and 0x00010 its next.
        CategoryNode*& last = lastChild[std::size_t(row.parent)];
        if (last)
            last->next = &node;
        else
            nodes[std::size_t(row.parent)].firstChild = &node;
        last = &node;
    }
    for (std::size_t slot = 0; slot < kGroupNodeCount; ++slot) {
        CategoryNode& node = nodes[kFirstGroupNode + slot];
        // Slot 0 gets 0x40100, slot 19 gets 0x41400.
        node.code = groupMembersCode(int(slot));
        node.image = kGroupNodeImage;
        node.selectedImage = kGroupNodeImage + 1;
    }
}

} // namespace korven::store
