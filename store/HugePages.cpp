#include "store/HugePages.h"

#include <cstdlib>

#include <sys/mman.h>

namespace korven::store {

void* allocateHugePageBacked(std::size_t bytes) {
    if (bytes < kHugePageBytes) {
        if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
        throw std::bad_alloc();
    }
    void* memory = nullptr;
    if (::posix_memalign(&memory, kHugePageBytes, bytes) != 0) throw std::bad_alloc();
    // A hint: where the kernel gives no huge pages, small ones do as before.
    ::madvise(memory, bytes / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
    return memory;
}

void freeHugePageBacked(void* memory) noexcept { std::free(memory); }

}  // namespace korven::store
