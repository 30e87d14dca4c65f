#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "nrbf/Handle.h"

namespace nrbf {

// Object id → record, as an open-addressing table: the reader inserts one entry per record, and a map with
// a node per entry cost more than the parsing itself. Runs of 16 consecutive ids share a spot so that
// the usual dense ids stay close in memory; where each run goes is a hash seeded per process, because the
// ids come from untrusted input and must not be able to pile up in one place.
class IdIndex {
  public:
    IdIndex();

    // False (and no change) when the id is already there.
    bool Insert(std::int32_t id, ObjectHandle handle);
    std::optional<ObjectHandle> Find(std::int32_t id) const;
    bool Contains(std::int32_t id) const { return Find(id).has_value(); }
    std::size_t Size() const { return size_; }
    void Clear();
    // Room for `count` entries without growing.
    void Reserve(std::size_t count);

  private:
    struct Slot {
        std::int32_t id = 0;       // 0 marks an empty slot; id 0 itself is kept aside
        std::uint32_t packed = 0;  // kind in the top 2 bits, index below
    };

    std::size_t SlotOf(std::int32_t id) const;
    bool Place(std::int32_t id, std::uint32_t packed);

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::uint32_t seed_;
    bool hasZero_ = false;
    ObjectHandle zero_;
};

}  // namespace nrbf
