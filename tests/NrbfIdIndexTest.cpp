#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "nrbf/Graph.h"
#include "nrbf/IdIndex.h"

using nrbf::IdIndex;
using nrbf::ObjectHandle;
using nrbf::ObjectKind;

TEST(NrbfIdIndex, FindsEveryIdThroughGrowthAndRefusesRepeats) {
    // Dense runs, the negative ids of records written in place, far-apart ids, the extremes and 0, which
    // the table keeps outside its slots.
    std::vector<std::int32_t> ids;
    for (std::int32_t id = 1; id <= 5000; ++id) ids.push_back(id);
    for (std::int32_t id = -1; id >= -3000; --id) ids.push_back(id);
    for (std::int32_t id = 1 << 20; id < (1 << 30); id += 1 << 20) ids.push_back(id);
    ids.insert(ids.end(),
               {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0});

    IdIndex index;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ObjectKind kind = static_cast<ObjectKind>(i % 3);
        ASSERT_TRUE(index.Insert(ids[i], {kind, static_cast<std::uint32_t>(i)})) << ids[i];
    }
    EXPECT_EQ(index.Size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ObjectHandle expected{static_cast<ObjectKind>(i % 3), static_cast<std::uint32_t>(i)};
        ASSERT_EQ(index.Find(ids[i]), expected) << ids[i];
        EXPECT_FALSE(index.Insert(ids[i], {})) << ids[i];
    }
    EXPECT_EQ(index.Size(), ids.size());
    for (std::int32_t missing : {5001, -3001, (1 << 20) + 1})
        EXPECT_FALSE(index.Contains(missing)) << missing;
}

// A reference remembers where the reader found its target, but that is only trusted while the record
// there still has the id; a graph edited afterwards resolves by id.
TEST(NrbfGraph, ResolvesEditedReferencesByTheirId) {
    nrbf::Graph g;
    g.AddClass({10, 0, {}, {}});
    g.AddClass({20, 0, {}, {}});
    ASSERT_TRUE(g.IndexIds());
    nrbf::Reference ref(10);
    ref.target = {ObjectKind::Class, 0};
    EXPECT_EQ(g.Resolve(ref), (ObjectHandle{ObjectKind::Class, 0}));
    ref.id = 20;
    EXPECT_EQ(g.Resolve(ref), (ObjectHandle{ObjectKind::Class, 1}));
    ref.id = 30;
    EXPECT_FALSE(g.Resolve(ref).has_value());
}
