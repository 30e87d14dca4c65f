/*
 * Serves small requests from free lists, one per 16-byte size class, carves new blocks off 64 KiB
 * chunks, and sends larger ones to malloc. A header before each block holds its class, which is
 * how Free knows where the block goes. Chunks are given back together, once no block at all is in
 * use.
 */
#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>

namespace engine::physics_detail {
namespace {

constexpr std::size_t kHeader = 16;  // keeps the 16-byte alignment malloc gives
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB come from the free lists
constexpr std::size_t kChunkBytes = 64 * 1024;
// One past the last list index, so a header with this value cannot be mistaken for a size class.
constexpr std::uint32_t kFromHeap = kClasses;

// The link overwrites the block's header; Allocate writes the class again on reuse.
struct FreeBlock {
    FreeBlock* next;
};

// Plain data, never destroyed: Bullet may free after other statics are gone.
struct Heap {
    // free[i] holds blocks of (i + 1) * 16 bytes, header included.
    FreeBlock* free[kClasses];
    char* bump;
    char* bumpEnd;
    void* chunks;  // each chunk starts with the pointer to the previous one
    std::size_t live;
    std::uint64_t heapAllocations;
    bool installed;
};
Heap g_heap;

void ReleaseChunks() {
    while (g_heap.chunks != nullptr) {
        void* previous = *static_cast<void**>(g_heap.chunks);
        std::free(g_heap.chunks);
        g_heap.chunks = previous;
    }
    // These lists and the bump range point into the chunks just freed.
    for (FreeBlock*& list : g_heap.free) list = nullptr;
    g_heap.bump = g_heap.bumpEnd = nullptr;
}

bool NewChunk() {
    auto* chunk = static_cast<char*>(std::malloc(kChunkBytes));
    if (chunk == nullptr) return false;
    ++g_heap.heapAllocations;
    *reinterpret_cast<void**>(chunk) = g_heap.chunks;
    g_heap.chunks = chunk;
    // The chunk link takes the first 16 bytes, so blocks stay aligned.
    g_heap.bump = chunk + kHeader;
    g_heap.bumpEnd = chunk + kChunkBytes;
    return true;
}

void* Allocate(std::size_t size) {
    const std::size_t total = size + kHeader;
    char* block;
    std::uint32_t sizeClass;
    if (total > kClasses * kGranule) {
        block = static_cast<char*>(std::malloc(total));
        if (block == nullptr) return nullptr;
        ++g_heap.heapAllocations;
        sizeClass = kFromHeap;
    } else {
        // Rounds up: 100 bytes make 116 with the header, so class 7, a 128-byte block. A total of
        // 1024 gives 63, the last list.
        sizeClass = static_cast<std::uint32_t>((total + kGranule - 1) / kGranule - 1);
        if (FreeBlock* reused = g_heap.free[sizeClass]) {
            g_heap.free[sizeClass] = reused->next;
            block = reinterpret_cast<char*>(reused);
        } else {
            const std::size_t bytes = (sizeClass + 1) * kGranule;
            if (g_heap.bump == nullptr || static_cast<std::size_t>(g_heap.bumpEnd - g_heap.bump) < bytes) {
                if (!NewChunk()) return nullptr;
            }
            block = g_heap.bump;
            g_heap.bump += bytes;
        }
    }
    *reinterpret_cast<std::uint32_t*>(block) = sizeClass;
    ++g_heap.live;
    return block + kHeader;
}

void Free(void* memory) {
    if (memory == nullptr) return;
    char* block = static_cast<char*>(memory) - kHeader;
    // Must be read before the free-list link below overwrites it.
    const std::uint32_t sizeClass = *reinterpret_cast<std::uint32_t*>(block);
    if (sizeClass == kFromHeap) {
        std::free(block);
    } else {
        auto* freed = reinterpret_cast<FreeBlock*>(block);
        freed->next = g_heap.free[sizeClass];
        g_heap.free[sizeClass] = freed;
    }
    // The last world is gone: give the chunks back rather than keep them for the whole run.
    if (--g_heap.live == 0) ReleaseChunks();
}

}  // namespace

void InstallBulletMemory() {
    if (g_heap.installed) return;
    g_heap.installed = true;
    btAlignedAllocSetCustom(Allocate, Free);
}

std::uint64_t BulletHeapAllocations() {
    return g_heap.heapAllocations;
}

}  // namespace engine::physics_detail
