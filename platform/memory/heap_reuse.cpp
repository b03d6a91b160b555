// glibc's allocator: no trimming of the heap top, and blocks up to the largest threshold from the heap.
#include "platform/memory/heap_reuse.h"

#include <malloc.h>

namespace platform {

namespace {

constexpr int largestMmapThreshold = 32 * 1024 * 1024;  // glibc's limit on 64-bit systems
constexpr int neverTrim = 0x7fffffff;

}  // namespace

bool gf_keepFreedMemory() {
    return mallopt(M_MMAP_THRESHOLD, largestMmapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, neverTrim) == 1;
}

}  // namespace platform
