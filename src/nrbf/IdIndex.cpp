/*
 * Maps object ids to packed handles in a table with linear probing. Insert and Find start at the
 * slot SlotOf computes and step forward, wrapping at the end, until they meet the id or an empty
 * slot. This needs a power-of-two table with an empty slot left, which Reserve and the half-full
 * limit in Insert provide. Entries are never removed singly, so a probe run gets no gaps.
 */
#include "nrbf/IdIndex.h"

#include <random>
#include <stdexcept>

namespace nrbf {

namespace {

constexpr std::uint32_t kIndexBits = 30;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

std::uint32_t ProcessSeed() {
    // Drawn once and shared by all tables of the process; the constant steps in when random_device
    // throws.
    static const std::uint32_t seed = [] {
        try {
            return std::random_device{}();
        } catch (...) {
            return 0x9E3779B9u;
        }
    }();
    return seed;
}

// The finalizer of MurmurHash3: every input bit reaches every output bit.
std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::uint32_t Pack(ObjectHandle handle) {
    if (handle.index > kIndexMask) throw std::length_error("too many records for the id index");
    // A String (kind 2) at index 5 packs to 0x80000005.
    return (static_cast<std::uint32_t>(handle.kind) << kIndexBits) | handle.index;
}

ObjectHandle Unpack(std::uint32_t packed) {
    return {static_cast<ObjectKind>(packed >> kIndexBits), packed & kIndexMask};
}

}  // namespace

IdIndex::IdIndex() : seed_(ProcessSeed()) {}

std::size_t IdIndex::SlotOf(std::int32_t id) const {
    const auto bits = static_cast<std::uint32_t>(id);
    // Ids 32 to 47 all have bits >> 4 equal to 2, so they share one block of 16 slots, and id 35
    // starts at place 3 in it.
    const std::size_t run = Mix((bits >> 4) ^ seed_);
    return ((run << 4) | (bits & 15u)) & (slots_.size() - 1);
}

bool IdIndex::Place(std::int32_t id, std::uint32_t packed) {
    for (std::size_t i = SlotOf(id);; i = (i + 1) & (slots_.size() - 1)) {
        Slot& slot = slots_[i];
        if (slot.id == 0) {
            slot = {id, packed};
            return true;
        }
        if (slot.id == id) return false;
    }
}

bool IdIndex::Insert(std::int32_t id, ObjectHandle handle) {
    if (id == 0) {
        if (hasZero_) return false;
        hasZero_ = true;
        zero_ = handle;
        ++size_;
        return true;
    }
    // Packing comes first, so an index that is too large throws before the table changes.
    const std::uint32_t packed = Pack(handle);
    // At most half the slots in use keeps probe runs short.
    if ((size_ + 1) * 2 > slots_.size()) Reserve(slots_.empty() ? 32 : slots_.size());
    if (!Place(id, packed)) return false;
    ++size_;
    return true;
}

std::optional<ObjectHandle> IdIndex::Find(std::int32_t id) const {
    if (id == 0) return hasZero_ ? std::optional(zero_) : std::nullopt;
    // Without slots the mask size() - 1 would be all ones and the probe would read outside the
    // vector.
    if (slots_.empty()) return std::nullopt;
    for (std::size_t i = SlotOf(id);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (slot.id == 0) return std::nullopt;
        if (slot.id == id) return Unpack(slot.packed);
    }
}

void IdIndex::Reserve(std::size_t count) {
    std::size_t capacity = 64;
    while (capacity < count * 2) capacity *= 2;
    // The table only grows: with 64 slots and 32 entries, the next Insert asks for 64 and gets 128
    // slots.
    if (capacity <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    // Start slots depend on the table size, so entries are placed anew, not copied across.
    for (const Slot& slot : old) {
        if (slot.id != 0) Place(slot.id, slot.packed);
    }
}

void IdIndex::Clear() {
    slots_.clear();
    size_ = 0;
    hasZero_ = false;
}

}  // namespace nrbf
