#include <gtest/gtest.h>

#include "support/TransportWorld.h"

namespace {

using engine::Vector3;

class MinecartRules : public TransportWorld {
  protected:
    void SetUp() override {
        TransportWorld::SetUp();
        Build();
    }
    // Frames until the pick-up flights have ended.
    void LetFlightsEnd() {
        RunUntil([] { return false; }, cart().collectTime + 0.05f);
    }

    // Whether every stacked piece lies on its own slot, the pile packed; the first that does not is reported.
    bool PackedPile() {
        const std::vector<Resource*>& stack = conveyor().droppedResources;
        const Vector3 origin = conveyor().droppedResourcePosition->localPosition();
        for (std::size_t n = 0; n < stack.size(); ++n) {
            // Rows of three along x, five rows toward -z, then layers upward, 0.2 apart.
            const int i = static_cast<int>(n);
            const Vector3 slot =
                origin + Vector3{0.2f * static_cast<float>(i % 3), 0.2f * static_cast<float>(i / 15),
                                 -0.2f * static_cast<float>(i / 3 - 5 * (i / 15))};
            const Vector3 at = stack[n]->transform().localPosition();
            if ((at - slot).Magnitude() > 1e-4f) {
                ADD_FAILURE() << "stacked piece " << n << " of " << stack.size() << " lies "
                              << (at - slot).Magnitude() << " off its slot, " << (at.y - slot.y) << " in y";
                return false;
            }
        }
        return true;
    }

    // Frames of dt from a cart set at the unload spot with a load: when each piece joins the stack.
    std::vector<float> UnloadTimes(float dt) {
        std::vector<float> times;
        long long stacked = conveyor().stackedCount;
        for (float t = dt; t < 5 && times.size() < 5; t += dt) {
            Frame(dt);
            for (; stacked < conveyor().stackedCount; ++stacked) times.push_back(t);
        }
        EXPECT_EQ(cart().currentState, TrolleyState::MOVETOTARGET);
        return times;
    }
};

TEST_F(MinecartRules, ACapacityFourCartTakesAThreeSkipsATwoAndStillTakesAOne) {
    ASSERT_EQ(cart().maxSize, 4);
    Resource& three = PieceByCart(PoolTag::Resource3);
    Resource& two = PieceByCart(PoolTag::Resource2);
    Resource& one = PieceByCart(PoolTag::Resource);
    Frame();
    EXPECT_EQ(cart().resources, (std::vector<Resource*>{&three, &one}));
    EXPECT_EQ(cart().currentSize, 4);
    EXPECT_EQ(three.place(), PiecePlace::ToCart);
    EXPECT_EQ(two.place(), PiecePlace::Lying);
    EXPECT_TRUE(three.rb->isKinematic());
    EXPECT_FALSE(three.rb->useGravity());
    EXPECT_FALSE(cart().moevToUnload) << "nothing was left in reach that it had to refuse for being full";
    Frame();
    EXPECT_TRUE(cart().moevToUnload) << "full, with a piece in reach: it heads for the unload spot";
    EXPECT_EQ(cart().text->text(), "4/4");
}

TEST_F(MinecartRules, APickedPieceFliesIntoItsSlotAndLeavesTheRegistryWhenItArrives) {
    Resource& piece = PieceByCart();
    Frame();
    EXPECT_EQ(piece.transform().parent(), &cart().transform());
    EXPECT_EQ(pieces().resources.size(), 1u) << "still registered during its flight";
    LetFlightsEnd();
    EXPECT_TRUE(pieces().resources.empty());
    // The first piece takes slot 1 of the rows of three.
    const Vector3 slot = cart().resPosition->localPosition() + Vector3{cart().positionMultipler, 0, 0};
    EXPECT_EQ(piece.transform().localPosition(), slot);
}

TEST_F(MinecartRules, FivePiecesLeaveOneEveryPointFourSecondsTheFifthAfterTwo) {
    progress().UpgradeLevel(UpgradeButtonType::MINECART);
    ASSERT_EQ(cart().maxSize, 5);
    for (int i = 0; i < 5; ++i) PieceByCart();
    Frame(0.1f);
    ASSERT_EQ(cart().resources.size(), 5u);
    RunUntil([] { return false; }, 0.5f, 0.1f);
    ASSERT_TRUE(pieces().resources.empty());
    CartToUnloadSpot();
    const std::vector<Resource*> load = cart().resources;
    // The approach frame's time counts toward the first step.
    const std::vector<float> times = UnloadTimes(0.1f);
    ASSERT_EQ(times.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(times[i], 0.4f * static_cast<float>(i + 1), 1e-4f) << i;
    // Last picked, first thrown.
    EXPECT_TRUE(cart().IsEmpty());
    EXPECT_EQ(cart().currentSize, 0);
    EXPECT_FALSE(cart().canUnload);
    EXPECT_FALSE(cart().moevToUnload);
    const std::vector<Resource*>& stack = conveyor().droppedResources;
    for (std::size_t i = 0; i < stack.size(); ++i) EXPECT_EQ(stack[i], load[load.size() - 1 - i]);
}

TEST_F(MinecartRules, FramesLongerThanAStepThrowSeveralPiecesAndCarryTheRest) {
    progress().UpgradeLevel(UpgradeButtonType::MINECART);
    for (int i = 0; i < 5; ++i) PieceByCart();
    Frame(0.1f);
    RunUntil([] { return false; }, 0.5f, 0.1f);
    CartToUnloadSpot();
    Frame();  // a frame long enough to roll past the spot would miss it: the approach takes a short one
    ASSERT_EQ(cart().currentState, TrolleyState::UNLOAD);
    // Steps of 0.4 s in frames of 0.3 s: the fractions carried add a piece every other step, so the load
    // goes in 2.4 s rather than the 3 s of one piece every other frame.
    const std::vector<float> times = UnloadTimes(0.3f);
    ASSERT_EQ(times.size(), 5u);
    EXPECT_NEAR(times[0], 0.6f, 1e-4f);
    EXPECT_NEAR(times[2], 1.2f, 1e-4f) << "two pieces in one frame";
    EXPECT_NEAR(times[4], 2.4f, 1e-4f);
}

// Pieces taken at the unload spot are thrown before their pick-up flights end: each lands on its slot
// and stays there, whatever was left of its flight into the cart.
TEST_F(MinecartRules, ThrowStepsShorterThanThePickUpFlightLeaveEveryStackedPieceOnItsSlot) {
    for (int i = 0; i < 4; ++i) progress().UpgradeLevel(UpgradeButtonType::MINECART);
    ASSERT_EQ(cart().maxSize, 8);
    conveyor().SetEnabled(false);  // no bucket takes from the stack: the pile only grows
    CartToUnloadSpot();
    for (int i = 0; i < 8; ++i) PieceByCart();
    ASSERT_TRUE(RunUntil([&] { return cart().currentState == TrolleyState::UNLOAD; }, 0.1f));
    ASSERT_LT(cart().unloadOneResoureTime, cart().collectTime);
    for (int frame = 0; frame < 180; ++frame) {
        Frame();
        ASSERT_TRUE(PackedPile()) << "frame " << frame;
    }
    EXPECT_EQ(conveyor().droppedResources.size(), 8u);
    EXPECT_TRUE(cart().IsEmpty());
}

// The landing slot is the stack's free slot when the piece lands, not the one free when it was thrown.
TEST_F(MinecartRules, ABucketTakingTheTopPieceDuringAThrowLeavesAPackedPile) {
    for (int i = 0; i < 3; ++i) StackedPiece();
    ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));  // a bucket takes from the top
    for (int i = 0; i < 4; ++i) PieceByCart();
    Frame();
    LetFlightsEnd();
    CartToUnloadSpot();
    int takenDuringThrows = 0;
    std::size_t stacked = conveyor().droppedResources.size();
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        ASSERT_TRUE(PackedPile()) << "frame " << frame;
        const std::size_t now = conveyor().droppedResources.size();
        if (now < stacked && cart().currentState == TrolleyState::UNLOAD) ++takenDuringThrows;
        stacked = now;
    }
    EXPECT_GT(takenDuringThrows, 0) << "a bucket took the top piece while one was in the air";
    EXPECT_EQ(conveyor().stackedCount, 7);
}

TEST_F(MinecartRules, AnEmptyCartPassesTheUnloadSpotWithoutStopping) {
    CartToUnloadSpot();
    for (int i = 0; i < 30; ++i) {
        Frame();
        ASSERT_EQ(cart().currentState, TrolleyState::MOVETOTARGET);
    }
    EXPECT_GT(cart().DistanceToUnload(), 0.5f) << "it drove on";
}

TEST_F(MinecartRules, ALoadedCartStopsAtTheSpotWhenNoPieceIsLeftOnTheFloorEvenFarFromFull) {
    PieceByCart();
    Frame();
    LetFlightsEnd();
    ASSERT_FALSE(MineResourcesHandler::HaveResources());
    CartToUnloadSpot();
    Frame();
    EXPECT_EQ(cart().currentState, TrolleyState::UNLOAD);
    EXPECT_TRUE(cart().moevToUnload);
    EXPECT_FLOAT_EQ(cart().unloadOneResoureTime, 2.0f) << "the whole load in cartUnloadTime";
}

TEST_F(MinecartRules, AfterAnUnloadTheSpotIsPassedUntilTheCartWasAwayOrResetLoadFired) {
    // A piece lies on the floor's far side, out of reach for now, so the floor is not clear.
    LoosePiece(PoolTag::Resource, {2.5f, 1.57f, 2.5f});
    PieceByCart();
    Frame();
    LetFlightsEnd();
    CartToUnloadSpot();
    engine::LogCapture log;
    // Passing with a load while pieces lie on the floor: unload mode, and ResetLoad 3.5 s later.
    Frame();
    EXPECT_TRUE(cart().moevToUnload);
    EXPECT_FALSE(cart().canUnload);
    EXPECT_TRUE(cart().IsInvoking("ResetLoad"));
    ASSERT_TRUE(RunUntil([&] { return cart().currentState == TrolleyState::UNLOAD; }, 1));
    ASSERT_TRUE(RunUntil([&] { return cart().IsEmpty(); }, 3));
    EXPECT_FALSE(cart().canUnload);
    // One more piece, picked right by the spot: the cart drives on with it.
    PieceByCart();
    Frame();
    EXPECT_EQ(cart().resources.size(), 1u);
    for (int i = 0; i < 20; ++i) {
        Frame();
        ASSERT_EQ(cart().currentState, TrolleyState::MOVETOTARGET);
    }
    ASSERT_TRUE(RunUntil([&] { return log.Contains(engine::LogLevel::Info, "Reset unload state!"); }, 4));
    EXPECT_TRUE(cart().canUnload);
}

TEST_F(MinecartRules, TheCartRidesOnTheCellUnderItAndDropsWhenItIsGone) {
    ParkMinecart();  // driven by hand below
    const float top = cells().cells.front()->transform().position().y + h();
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(cart().transform().position().y, top, 1e-3f);
    // Everything under the cart dug away: it settles a layer lower.
    for (MineCell* cell : std::vector<MineCell*>(cells().cells.begin(), cells().cells.begin() + 25))
        cell->Destruct();
    cart().SetEnabled(true);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(cart().transform().position().y, top - h(), 1e-3f);
}

}  // namespace
