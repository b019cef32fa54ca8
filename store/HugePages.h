#pragma once
// Memory for the store's large arrays in 2 MiB pages where the kernel gives
// them: a new page costs one fault instead of 512, and on a virtual machine
// faults, not the bytes, are most of what filling fresh memory costs.
#include <cstddef>
#include <limits>
#include <new>

namespace korven::store {

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Aligned to a huge page when bytes fill one; throws std::bad_alloc.
// Only whole huge pages are advised, so a block holds no more than it uses.
void* allocateHugePageBacked(std::size_t bytes);
void freeHugePageBacked(void* memory) noexcept;

// For std::vector: the same as the default allocator but for where the
// memory comes from.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateHugePageBacked(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { freeHugePageBacked(p); }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace korven::store
