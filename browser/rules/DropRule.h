#pragma once
// Dragging list rows onto the category tree: which drops copy, and the
// copy command a tree node stands for.
#include <cstdint>

namespace korven::browser {

// What a drag of list rows carries: the source category code as decimal text.
inline constexpr char kListRowsMimeType[] = "application/x-korven-list-rows";

// Rows of category source dropped on node target copy when both are of one
// kind (phonebook or memos), the source is one storage or a few (never a
// root) and shares no storage with the target.
bool dropAllowed(std::uint32_t source, std::uint32_t target);

// The copy-to command of a storage node, 0 for any other node.
unsigned copyCommandOf(std::uint32_t target);

}  // namespace korven::browser
