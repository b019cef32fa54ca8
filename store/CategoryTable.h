#pragma once
// The information window's categories: 32-bit codes (kind in the high word,
// a storage flag, folder, group slot or 0xFFFF for a root in the low word)
// and the 37 nodes of the category tree with their texts and images.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/StoreStrings.h"

namespace korven::store {

enum CategoryKind : std::uint32_t {
    kKindMessages = 0,
    kKindPhonebook = 1,
    kKindMemos = 2,
    kKindGroups = 3,
    kKindGroupMembers = 4,
};

inline constexpr std::uint16_t kRootLow = 0xFFFF;
inline constexpr std::uint32_t kLastCategoryCode = 0x4FFFF;  // codes above are no category

constexpr std::uint32_t categoryCode(std::uint32_t kind, std::uint16_t low) { return (kind << 16) | low; }
constexpr std::uint32_t categoryKind(std::uint32_t code) { return code >> 16; }
constexpr std::uint16_t categoryLow(std::uint32_t code) { return std::uint16_t(code & 0xFFFF); }
constexpr bool isRootCode(std::uint32_t code) { return categoryLow(code) == kRootLow; }
// Group slot 0..19 <-> code 0x40000 + (slot + 1) * 256.
constexpr std::uint32_t groupMembersCode(int slot) { return categoryCode(kKindGroupMembers, std::uint16_t((slot + 1) * 256)); }
constexpr int groupSlotOf(std::uint32_t code) { return int(categoryLow(code) / 256) - 1; }

inline constexpr std::size_t kCategoryNodeCount = 37;
inline constexpr std::size_t kFirstGroupNode = 17;
inline constexpr std::size_t kGroupNodeCount = 20;
inline constexpr std::size_t kMaxNodeText = 32;

// Node indices of the four roots, in their chain order.
inline constexpr std::size_t kMessagesRootNode = 0;
inline constexpr std::size_t kPhonebookRootNode = 1;
inline constexpr std::size_t kCalendarRootNode = 2;
inline constexpr std::size_t kGroupsRootNode = 3;

struct CategoryNode {
    int image = 0;
    int selectedImage = 0;  // always image + 1
    std::uint32_t code = 0;
    std::u16string text;    // at most 32 characters
    CategoryNode* next = nullptr;        // next sibling
    CategoryNode* firstChild = nullptr;
};

using CategoryNodes = std::array<CategoryNode, kCategoryNodeCount>;

// Fills the table: codes, images, texts and the root and child chains; the
// group nodes get codes and images but no text and are not linked yet.
void buildCategoryNodes(CategoryNodes& nodes, const StringLookup& strings);

} // namespace korven::store
