#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/EventManager.h"
#include "support/PrintedName.h"
#include "support/TransportWorld.h"
#include "transport/ModelTiers.h"

namespace {

using engine::Vector3;
using ConveyorLine = TransportWorld;

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(ConveyorLine, StackSlotsFillRowsOfThreeThenFiveRowsTowardMinusZThenLayers) {
    Build();
    const Vector3 origin = conveyor().droppedResourcePosition->localPosition();
    std::vector<Vector3> slots;
    for (int n = 0; n < 16; ++n) {
        slots.push_back(conveyor().GetStackPosition());
        StackedPiece();
    }
    ExpectNear(slots[0], origin);
    ExpectNear(slots[2], origin + Vector3{0.4f, 0, 0});
    ExpectNear(slots[3], origin + Vector3{0, 0, -0.2f});  // the fourth piece starts the second row
    ExpectNear(slots[14], origin + Vector3{0.4f, 0, -0.8f});
    ExpectNear(slots[15], slots[0] + Vector3{0, 0.2f, 0});  // the sixteenth lies right above the first
    EXPECT_EQ(conveyor().size, 16);
    EXPECT_EQ(conveyor().capacityText->text(), "16");
}

TEST_F(ConveyorLine, TheStackLabelKeepsItsSceneTextUntilAPieceIsDroppedAndThenCountsThePieces) {
    Build();
    EXPECT_EQ(conveyor().capacityText->text(), "0");
    conveyor().capacityText->SetText("scene");
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(conveyor().capacityText->text(), "scene") << "a fresh game restores nothing";
    Resource& big = StackedPiece(PoolTag::Resource3);
    StackedPiece(PoolTag::Resource2);
    EXPECT_EQ(conveyor().size, 5);
    EXPECT_EQ(conveyor().capacityText->text(), "2") << "two pieces wait, of sizes 3 and 2";
    EXPECT_EQ(big.transform().parent(), Conveyor::ResourcesParent());
}

TEST_F(ConveyorLine, TheStackLabelCountsThePiecesLeftAsTheBucketsTakeThem) {
    Build();
    StackedPiece(PoolTag::Resource3);
    StackedPiece(PoolTag::Resource2);
    StackedPiece(PoolTag::Resource3);
    EXPECT_EQ(conveyor().capacityText->text(), "3");
    for (int i = 0; i < 1200 && conveyor().droppedResources.size() == 3; ++i) Frame();
    ASSERT_LT(conveyor().droppedResources.size(), 3u) << "no bucket took a piece";
    EXPECT_EQ(conveyor().capacityText->text(), std::to_string(conveyor().droppedResources.size()));
}

struct RailCase {
    int count;
    int segments;
};

// How the test log names the case.
void PrintTo(const RailCase& c, std::ostream* os) {
    *os << c.count << " layers";
}

class RailCount : public TransportWorld, public ::testing::WithParamInterface<RailCase> {};

TEST_P(RailCount, OneSegmentPerThreeLayersAndNoRemainderCarried) {
    Build();
    const std::size_t before = scene().ActiveComponents<ConeyorRail>().size();
    const float top = conveyor().startRailY;
    conveyor().SpawnRails(GetParam().count);
    conveyor().SpawnRails(2);  // the remainder of the first call is not added to this one
    const std::vector<ConeyorRail*>& rails = scene().ActiveComponents<ConeyorRail>();
    ASSERT_EQ(rails.size(), before + static_cast<std::size_t>(GetParam().segments));
    EXPECT_FLOAT_EQ(conveyor().startRailY, top - 0.75f * static_cast<float>(GetParam().segments));
    // The new segments, in the order laid: under the rail position, 0.75 apart from the old height down.
    std::vector<float> heights;
    for (const ConeyorRail* rail : rails) {
        const Vector3 p = rail->transform().position();
        if (p.y > top + 1e-4f || p.y <= conveyor().startRailY + 1e-4f) continue;
        EXPECT_EQ(p.x, transport_scene::kRailPosition.x);
        EXPECT_EQ(p.z, transport_scene::kRailPosition.z);
        heights.push_back(p.y);
    }
    std::sort(heights.rbegin(), heights.rend());
    ASSERT_EQ(heights.size(), static_cast<std::size_t>(GetParam().segments));
    for (std::size_t i = 0; i < heights.size(); ++i) {
        EXPECT_FLOAT_EQ(heights[i], top - 0.75f * static_cast<float>(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, RailCount,
                         ::testing::Values(RailCase{2, 0}, RailCase{3, 1}, RailCase{7, 2}, RailCase{20, 6}),
                         PrintedName());

TEST_F(ConveyorLine, AFreshMinesRailsEndAtTheFreshRecordsHeightAndARestoredMineLaysThemAnew) {
    Build();
    const std::vector<ConeyorRail*>& rails = scene().ActiveComponents<ConeyorRail>();
    ASSERT_EQ(rails.size(), 6u) << "the first batch's 20 layers";
    // The fresh save holds the fresh record's conveyor heights: the scene starts where a fresh record does.
    const LevelData saved = SaveManager::Load()->levels[0];
    EXPECT_EQ(saved.conveyorRailsPosition, LevelSettings::startConveyorRailsY);
    EXPECT_EQ(saved.conveyorBucketsPosition, LevelSettings::startConveyorBucketsY);
    EXPECT_EQ(saved.conveyorCheckPositionsY, LevelSettings::conveyorCheckPositionsY);
    Restart(/*start=*/false);
    // The saved height is carried, not applied: the restored mine's rails start at the scene height.
    float top = -1000;
    for (const ConeyorRail* rail : scene().ActiveComponents<ConeyorRail>())
        top = std::max(top, rail->transform().position().y);
    EXPECT_EQ(top, transport_scene::kStartRailY);
}

// Which model of a list is shown.
int ShownTier(const std::vector<engine::GameObject*>& models) {
    int shown = -1;
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (!models[i]->activeSelf()) continue;
        if (shown >= 0) return -2;  // two at once
        shown = static_cast<int>(i);
    }
    return shown;
}

TEST_F(ConveyorLine, TheTierRuleLeavesExactlyOneModelAndTheLastWhenThereAreFewer) {
    Build();
    std::vector<engine::GameObject*> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(&scene().CreateGameObject("model"));
        three.back()->SetActive(i == 0);
    }
    // Levels rise one at a time; shown tier by 1-based level: 1-4 tier 0, 5-8 1, 9-13 2, 14 on the last.
    for (int level = 1; level <= 22; ++level) {
        SCOPED_TRACE(level);
        ShowModelTier(three, level - 1);
        EXPECT_EQ(ShownTier(three), level <= 4 ? 0 : level <= 8 ? 1 : 2);
    }
}

struct TierCase {
    int level;  // 1-based
    int tier;
};
constexpr TierCase kTiers[] = {{1, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {13, 2}, {14, 3}, {19, 3}, {20, 4}};

TEST_F(ConveyorLine, BucketsRailsAndStorageShowTheTierOfTheConveyorLevelAsItRises) {
    Build();
    const ConeyorRail& rail = *scene().ActiveComponents<ConeyorRail>().front();
    const ConveyorStorage& storage = *objects().transport.storage;
    int level = 1;
    for (const TierCase& c : kTiers) {
        while (level < c.level) {
            progress().UpgradeLevel(UpgradeButtonType::CONVEYOR);
            ++level;
        }
        SCOPED_TRACE(c.level);
        EXPECT_EQ(conveyor().level, c.level);
        for (const ConveyorBucket* bucket : conveyor().buckets) ASSERT_EQ(ShownTier(bucket->models), c.tier);
        EXPECT_EQ(ShownTier(rail.models), c.tier);
        EXPECT_EQ(ShownTier(storage.models), c.tier);
        EXPECT_EQ(ShownTier(cart().models), 0) << "the minecart follows its own level";
    }
    // A rail laid now, and one restored with the mine, start with the current tier.
    conveyor().SpawnRails(3);
    EXPECT_EQ(ShownTier(scene().ActiveComponents<ConeyorRail>().back()->models), 4);
    Restart();
    EXPECT_EQ(ShownTier(scene().ActiveComponents<ConeyorRail>().front()->models), 4);
    EXPECT_EQ(ShownTier(objects().transport.storage->models), 4);
    EXPECT_EQ(ShownTier(conveyor().buckets.front()->models), 4);
}

TEST_F(ConveyorLine, ARailDiscardedByAFullPoolStopsListeningToConveyorUpgrades) {
    Build();
    // The rail pool keeps 16: of 17 rails given back, the last is destroyed.
    std::vector<ConeyorRail*> rails;
    for (int i = 0; i < 17; ++i) {
        rails.push_back(dynamic_cast<ConeyorRail*>(PoolManager::TakeFromPool(PoolTag::Rail)));
        ASSERT_NE(rails.back(), nullptr);
    }
    Frame();  // they start, and listen
    const std::size_t listening = EventManager::OnConveyorUpgrade.listenerCount();
    ConeyorRail* kept = rails.front();
    const std::weak_ptr<engine::Component> life = rails.back()->weak_from_this();
    for (ConeyorRail* rail : rails) PoolManager::ReturnedToPool(rail);
    Frame();
    ASSERT_TRUE(life.expired());
    EXPECT_EQ(EventManager::OnConveyorUpgrade.listenerCount(), listening - 1);
    EventManager::OnConveyorUpgrade.Raise(4);  // must not reach the freed rail
    EXPECT_EQ(ShownTier(kept->models), 1) << "the stored rail still follows the level";
}

TEST_F(ConveyorLine, TheMinecartShowsTheTierOfItsOwnLevel) {
    Build();
    int level = 1;
    for (const TierCase& c : kTiers) {
        while (level < c.level) {
            progress().UpgradeLevel(UpgradeButtonType::MINECART);
            ++level;
        }
        SCOPED_TRACE(c.level);
        EXPECT_EQ(cart().level, c.level);
        EXPECT_EQ(ShownTier(cart().models), c.tier);
        EXPECT_EQ(cart().maxSize, LevelBalanceManager::MinecartSize());
    }
    EXPECT_EQ(ShownTier(conveyor().buckets.front()->models), 0);
}

TEST_F(ConveyorLine, AConveyorUpgradeGivesEveryBucketTheNewCapacityAndOthersChangeNothing) {
    Build();
    std::vector<int> raised;
    const engine::Subscription conveyorLog =
        EventManager::OnConveyorUpgrade.Subscribe([&raised](int level) { raised.push_back(level); });
    ConveyorBucket& filling = *conveyor().buckets[3];
    Resource& piece = StackedPiece();
    filling.LoadResource(&piece);
    for (UpgradeButtonType other : {UpgradeButtonType::ADDMINER, UpgradeButtonType::MINECART,
                                    UpgradeButtonType::MERGE, UpgradeButtonType::INCOME}) {
        progress().UpgradeLevel(other);
    }
    EXPECT_EQ(conveyor().level, 1);
    EXPECT_TRUE(raised.empty());
    for (const ConveyorBucket* bucket : conveyor().buckets) EXPECT_EQ(bucket->capacity, 2);

    progress().UpgradeLevel(UpgradeButtonType::CONVEYOR);
    EXPECT_EQ(conveyor().level, 2);
    EXPECT_EQ(raised, (std::vector<int>{1}));
    for (const ConveyorBucket* bucket : conveyor().buckets) EXPECT_EQ(bucket->capacity, 3);
    EXPECT_EQ(filling.currentSize, 1) << "a bucket being filled keeps its pieces";
    EXPECT_EQ(filling.resources, (std::vector<Resource*>{&piece}));
}

TEST_F(ConveyorLine, AFloorChangeLowersTheStackAndTheLoopUnlessTheLoopsTopIsInView) {
    Build();
    const float stackY = Conveyor::ResourcesParent()->position().y;
    const float loopY = conveyor().positionsParent->position().y;
    TakeFloors(1);
    EXPECT_FLOAT_EQ(Conveyor::ResourcesParent()->position().y, stackY - h());
    EXPECT_FLOAT_EQ(conveyor().positionsParent->position().y, loopY - h()) << "its top was above the anchor";

    // The anchor raised above the loop's top: only the stack follows the next floor.
    cameraRig().conveyorUpPosition->SetPosition(conveyor().coneyorUpPosition->position() +
                                                Vector3{0, 0.01f, 0});
    TakeFloors(1);
    EXPECT_FLOAT_EQ(Conveyor::ResourcesParent()->position().y, stackY - 2 * h());
    EXPECT_FLOAT_EQ(conveyor().positionsParent->position().y, loopY - h());
}

// A piece off its slot (an older game's cart left such pieces in the rock) comes back on its own slot: the
// restored pile is packed, and the rest keeps its world positions, kinds and height.
TEST_F(ConveyorLine, ARestoredStackKeepsItsKindsAndHeightAndPacksAPieceOffItsSlot) {
    Build();
    TakeFloors(2);
    Resource& first = StackedPiece(PoolTag::Resource2);
    Resource& second = StackedPiece(PoolTag::Resource3);
    second.transform().SetPosition(second.transform().position() +
                                   Vector3{0.013f, 0.37f, -0.071f});  // off the grid
    const Vector3 firstAt = first.transform().position(), secondAt = second.transform().position();
    const float parentY = Conveyor::ResourcesParent()->position().y;
    const float loopY = conveyor().positionsParent->position().y;
    EXPECT_EQ(conveyor().GetStackresourcesToSave(),
              (std::vector<MineResourceData>{{firstAt.x, firstAt.y, firstAt.z, PoolTag::Resource2},
                                             {secondAt.x, secondAt.y, secondAt.z, PoolTag::Resource3}}));

    Restart(/*start=*/false);
    EXPECT_EQ(record().conveyorBucketsPosition, parentY);
    EXPECT_EQ(Conveyor::ResourcesParent()->position().y, parentY);
    ASSERT_EQ(conveyor().droppedResources.size(), 2u);
    EXPECT_EQ(conveyor().droppedResources[0]->poolTag, PoolTag::Resource2);
    EXPECT_EQ(conveyor().droppedResources[0]->transform().position(), firstAt);
    const Vector3 secondSlot = Conveyor::ResourcesParent()->TransformPoint(conveyor().StackSlot(1));
    EXPECT_NE(secondSlot, secondAt);
    EXPECT_EQ(conveyor().droppedResources[1]->transform().position(), secondSlot);
    EXPECT_EQ(conveyor().droppedResources[1]->transform().parent(), Conveyor::ResourcesParent());
    EXPECT_EQ(conveyor().size, 5);
    EXPECT_EQ(conveyor().capacityText->text(), "2");
    // The loop comes back where it had come down to, beside the stack, not at the top of the mine.
    EXPECT_EQ(record().conveyorCheckPositionsY, loopY);
    EXPECT_EQ(conveyor().positionsParent->position().y, loopY);
    EXPECT_NE(loopY, transport_scene::kLoopParentY) << "two floors down, the loop had moved";
}

enum class SavedFrom { Stack, Cart, Bucket };

// How the test log names the case.
void PrintTo(SavedFrom c, std::ostream* os) {
    static const char* const kNames[] = {"Stack", "Cart", "Bucket"};
    *os << kNames[static_cast<int>(c)];
}

class RestoredSize : public TransportWorld, public ::testing::WithParamInterface<SavedFrom> {};

// Stacked, carried or flying into a bucket unpaid, a piece comes back on the stack, as small as a thrown
// piece and as a restored loose one, not at its model's full size.
TEST_P(RestoredSize, APieceRestoredOntoTheStackHasAThrownPiecesSize) {
    Build();
    if (GetParam() == SavedFrom::Cart) {
        PieceByCart();
        Frame();
    } else {
        StackedPiece();
        if (GetParam() == SavedFrom::Bucket) {
            ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
        }
    }
    Restart(/*start=*/false);
    ASSERT_EQ(conveyor().droppedResources.size(), 1u);
    const Vector3 size = conveyor().droppedResources[0]->transform().lossyScale();
    ExpectNear(size, Vector3{1, 1, 1} * Resource::kRestoredScale);
    EXPECT_GE(size.x, Resource::kMinScale);
    EXPECT_LE(size.x, Resource::kMaxScale);
}

INSTANTIATE_TEST_SUITE_P(Pieces, RestoredSize,
                         ::testing::Values(SavedFrom::Stack, SavedFrom::Cart, SavedFrom::Bucket),
                         PrintedName());

}  // namespace
