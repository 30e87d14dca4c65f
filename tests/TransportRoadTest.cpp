#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PieceDriver.h"
#include "support/PrintedName.h"
#include "support/TransportWorld.h"
#include "transport/PieceAudit.h"

namespace {

using Place = PieceAudit::Place;

class PieceRoad : public TransportWorld {
  protected:
    PieceDriver& AddDriver(float hitTime, int level) {
        auto& driver = scene().CreateGameObject("driver").AddComponent<PieceDriver>();
        driver.hitTime = hitTime;
        driver.level = level;
        return driver;
    }
    // Frames for that long, auditing after every one; false (with the fault reported) on the first fault.
    bool RunAudited(PieceAudit& audit, float seconds) {
        const long long frames = std::lround(seconds * 60);
        for (long long i = 0; i < frames; ++i) {
            Frame();
            if (!audit.Check()) {
                ADD_FAILURE() << audit.failure();
                return false;
            }
        }
        return true;
    }
};

// A miner of level 2 (pieces of size 1 and 2) and an income of 1.5 a unit, so that pieces are worth 1.5
// and 3 and only the rounding of each on its own gives the wallet's sum.
TEST_F(PieceRoad, EveryThrownPieceIsInOnePlaceAtEveryFrameAndTheWalletHoldsWhatThePaidPiecesAreWorth) {
    Build();
    progress().UpgradeLevel(UpgradeButtonType::INCOME);
    AddDriver(1.0f, 2);
    PieceAudit audit(scene());
    ASSERT_TRUE(RunAudited(audit, 180));

    EXPECT_EQ(audit.thrown(), pieces().thrownCount);
    EXPECT_EQ(audit.collected(), cart().collectedCount);
    EXPECT_EQ(audit.stacked(), conveyor().stackedCount);
    EXPECT_EQ(audit.paid(), conveyor().paidCount);
    EXPECT_EQ(audit.expectedIncome(), money());
    // The road was really travelled: floors dug, pieces of both kinds paid, some returned to their pools.
    EXPECT_GT(audit.thrown(), 400);
    EXPECT_GT(audit.paid(), 50);
    EXPECT_LT(depth().currentY, LevelSettings::startCellsY - 1.5f * h());
    EXPECT_GT(audit.returned(), 0);
    EXPECT_NE(audit.expectedIncome(),
              static_cast<long long>(std::floor(1.5 * static_cast<double>(audit.paid()))))
        << "income rounded per piece, not as a sum";
}

enum class Unpaid { IntoTheCart, OffTheCart };

// How the test log names the case.
void PrintTo(Unpaid c, std::ostream* os) {
    *os << (c == Unpaid::IntoTheCart ? "IntoTheCart" : "OffTheCart");
}

class SavedInFlight : public PieceRoad, public ::testing::WithParamInterface<Unpaid> {};

// Quits with pieces in the cart, flying into it or out of it, and flying into a bucket before their
// payment: the restored game pays for every one.
TEST_P(SavedInFlight, ARestoredGamePaysForThePiecesThatWereCarriedOrFlying) {
    Build();
    StackedPiece();
    ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
    for (int i = 0; i < 3; ++i) PieceByCart();
    Frame();
    RunUntil([] { return false; }, 0.45f);
    PieceByCart();
    Frame();
    if (GetParam() == Unpaid::OffTheCart) {
        CartToUnloadSpot();
        Frame();
        ASSERT_EQ(cart().currentState, TrolleyState::UNLOAD);
        RunUntil([] { return false; }, 0.42f);  // the last piece's pick-up flight has ended
    }
    PieceAudit audit(scene());  // the pieces were put in place by hand: this is where their road starts
    ASSERT_TRUE(audit.Check()) << audit.failure();
    EXPECT_EQ(audit.CountIn(Place::ToBucket), 1);
    EXPECT_EQ(audit.CountIn(Place::InCart), 3);
    EXPECT_EQ(audit.CountIn(GetParam() == Unpaid::OffTheCart ? Place::ToStack : Place::ToCart), 1);
    EXPECT_EQ(money(), 0) << "nothing paid yet";

    Restart();
    EXPECT_TRUE(pieces().resources.empty()) << "nothing saved twice";
    EXPECT_EQ(conveyor().droppedResources.size(), 5u);
    EXPECT_EQ(record().stackResources.size(), 5u);
    PieceAudit after(scene());
    ASSERT_TRUE(RunAudited(after, 40));
    EXPECT_EQ(conveyor().paidCount, 5);
    EXPECT_EQ(money(), 5);
}

// A purchase takes money out of the wallet that the pieces paid in: told, it is no fault; untold, it is.
TEST_F(PieceRoad, MoneySpentOnAPurchaseIsToldToTheAudit) {
    Build();
    AddDriver(1.0f, 1);
    PieceAudit audit(scene());
    ASSERT_TRUE(RunAudited(audit, 60));
    ASSERT_GE(money(), 5);
    ASSERT_TRUE(MoneyHandler::Instance().TrySpendMoney(5));
    PieceAudit untold = audit;
    EXPECT_FALSE(untold.Check());
    EXPECT_NE(untold.failure().find("the wallet gained"), std::string::npos) << untold.failure();
    audit.Spent(5);
    ASSERT_TRUE(RunAudited(audit, 30));
    EXPECT_EQ(audit.expectedIncome(), money() + 5);
}

enum class Misplaced { InTheRock, OnAnothersSlot };

struct StackFault {
    Misplaced how;
    const char* failure;  // what the audit says
};

// How the test log names the case.
void PrintTo(const StackFault& c, std::ostream* os) {
    *os << (c.how == Misplaced::InTheRock ? "InTheRock" : "OnAnothersSlot");
}

class MisplacedOnTheStack : public PieceRoad, public ::testing::WithParamInterface<StackFault> {};

// The stack is a packed pile: a piece left in the rock under it, or on a slot another piece holds, is a
// fault of the audit's.
TEST_P(MisplacedOnTheStack, TheAuditFailsWhenAStackedPieceIsOffItsOwnSlot) {
    Build();
    StackedPiece();
    Resource& middle = StackedPiece();
    Resource& top = StackedPiece();
    PieceAudit audit(scene());
    ASSERT_TRUE(audit.Check()) << audit.failure();
    if (GetParam().how == Misplaced::InTheRock) {
        middle.transform().SetLocalPosition(middle.transform().localPosition() - engine::Vector3{0, 2, 0});
    } else {
        top.transform().SetLocalPosition(middle.transform().localPosition());
    }
    EXPECT_FALSE(audit.Check());
    EXPECT_NE(audit.failure().find(GetParam().failure), std::string::npos) << audit.failure();
}

INSTANTIATE_TEST_SUITE_P(Stack, MisplacedOnTheStack,
                         ::testing::Values(StackFault{Misplaced::InTheRock, "off its slot"},
                                           StackFault{Misplaced::OnAnothersSlot, "shares a slot"}),
                         PrintedName());

INSTANTIATE_TEST_SUITE_P(Pieces, SavedInFlight, ::testing::Values(Unpaid::IntoTheCart, Unpaid::OffTheCart),
                         PrintedName());

enum class Tampered {
    StackedButInTheRegistry,
    LooseButAlsoStacked,
    ReservedButInNoCart,
    InACartUnreserved,
    OffTheStackIntoNoList,
    StackedButWaiting,
    PooledAndThrownAgain,
    UnloadedWhileFlyingIn,
    PaidButStillTheUnpaidLoad,
};

struct StateFault {
    Tampered how;
    const char* failure;  // what the audit says
};

// How the test log names the case.
void PrintTo(const StateFault& c, std::ostream* os) {
    static const char* const kNames[] = {
        "StackedButInTheRegistry", "LooseButAlsoStacked",   "ReservedButInNoCart",
        "InACartUnreserved",       "OffTheStackIntoNoList", "StackedButWaiting",
        "PooledAndThrownAgain",    "UnloadedWhileFlyingIn", "PaidButStillTheUnpaidLoad"};
    *os << kNames[static_cast<int>(c.how)];
}

class ListsAndState : public PieceRoad, public ::testing::WithParamInterface<StateFault> {};

// A piece is where its state says and in exactly the lists that hold that place: lists moved without the
// piece's hand-off, or a hand-off without the lists, are faults; so is a trip back through the pool.
TEST_P(ListsAndState, TheAuditFailsWhenAPiecesListsDisagreeWithItsPlace) {
    Build();
    Resource& loose = LoosePiece(PoolTag::Resource, {0.3f, depth().currentY, 0.3f});
    Resource& stacked = StackedPiece();
    PieceAudit audit(scene());
    ASSERT_TRUE(audit.Check()) << audit.failure();
    std::vector<Resource*>& registry = pieces().resources;
    std::vector<Resource*>& stack = conveyor().droppedResources;
    switch (GetParam().how) {
        case Tampered::StackedButInTheRegistry:
            stack.pop_back();
            registry.push_back(&stacked);
            break;
        case Tampered::LooseButAlsoStacked:
            stack.push_back(&loose);
            break;
        case Tampered::ReservedButInNoCart:
            loose.Reserve();
            break;
        case Tampered::InACartUnreserved:
            cart().resources.push_back(&loose);
            break;
        case Tampered::OffTheStackIntoNoList:
            stack.pop_back();
            break;
        case Tampered::StackedButWaiting:
            stacked.isWaiting = true;
            break;
        case Tampered::PooledAndThrownAgain: {
            loose.ReturnToPool();
            IPoolObj* again = PoolManager::TakeFromPool(PoolTag::Resource);
            ASSERT_EQ(again, &loose) << "the pool hands the same piece out again";
            loose.Throw();
            break;
        }
        case Tampered::UnloadedWhileFlyingIn:
            loose.Reserve();
            cart().resources.push_back(&loose);
            ASSERT_TRUE(audit.Check()) << audit.failure();
            cart().currentState = TrolleyState::UNLOAD;
            cart().currentResource = &loose;
            break;
        case Tampered::PaidButStillTheUnpaidLoad:
            stack.pop_back();
            stacked.LoadIntoBucket();
            stacked.Pay();
            conveyor().buckets.front()->resources.push_back(&stacked);
            conveyor().isStatic = true;
            conveyor().isPlayed = false;
            conveyor().loadResource = &stacked;
            break;
    }
    EXPECT_FALSE(audit.Check());
    EXPECT_NE(audit.failure().find(GetParam().failure), std::string::npos) << audit.failure();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ListsAndState,
    ::testing::Values(
        StateFault{Tampered::StackedButInTheRegistry,
                   "is stacked but listed in the registry 1, a cart 0, the stack 0"},
        StateFault{Tampered::LooseButAlsoStacked,
                   "is loose but listed in the registry 1, a cart 0, the stack 1"},
        StateFault{Tampered::ReservedButInNoCart,
                   "is flying into the cart but listed in the registry 1, a cart 0"},
        StateFault{Tampered::InACartUnreserved, "is loose but listed in the registry 1, a cart 1"},
        StateFault{Tampered::OffTheStackIntoNoList, "out of its pool but nowhere on the road"},
        StateFault{Tampered::StackedButWaiting, "is stacked but waits out of physics"},
        StateFault{Tampered::PooledAndThrownAgain, "went back from loose to thrown"},
        StateFault{Tampered::UnloadedWhileFlyingIn,
                   "is flying into the cart but the piece its cart is unloading"},
        StateFault{Tampered::PaidButStillTheUnpaidLoad, "is in a bucket but the conveyor's unpaid load"}),
    PrintedName());

// A loose piece left high above the floor, out of the minecart's reach, is a fault once it has been there
// for a few seconds, whether it lies in physics or waits out of it; one a layer up, on a cell of the last
// floor still standing, is not.
struct LeftAboveCase {
    const char* name;
    float layersUp;
    bool waiting;
    bool fault;
};

void PrintTo(const LeftAboveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftAbove : public PieceRoad, public ::testing::WithParamInterface<LeftAboveCase> {};

TEST_P(LeftAbove, TheAuditFailsForALoosePieceLeftAboveTheFloorForSeconds) {
    const LeftAboveCase& c = GetParam();
    Build();
    ParkMinecart();
    pieces().SetEnabled(false);  // nothing brings it down: held where it is (kinematic, as out of its pool)
    Resource& piece = LoosePiece(PoolTag::Resource, {0.3f, depth().currentY + c.layersUp * h(), 0.3f});
    piece.isWaiting = c.waiting;
    PieceAudit audit(scene());
    const auto frames = [](double seconds) { return std::lround(seconds * 60); };
    for (long i = 0; i < frames(PieceAudit::kStrandedSeconds - 0.5); ++i) {
        Frame();
        ASSERT_TRUE(audit.Check()) << "a few seconds are allowed: " << audit.failure();
    }
    bool passed = true;
    for (long i = 0; i < frames(1.0) && passed; ++i) {
        Frame();
        passed = audit.Check();
    }
    EXPECT_EQ(passed, !c.fault) << audit.failure();
    if (c.fault) {
        EXPECT_NE(audit.failure().find("above the floor"), std::string::npos) << audit.failure();
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, LeftAbove,
                         ::testing::Values(LeftAboveCase{"ALayerUp", 1.0f, false, false},
                                           LeftAboveCase{"TwoLayersUp", 2.0f, false, true},
                                           LeftAboveCase{"AHundredLayersUpWaiting", 100.0f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PieceRoad, MoneyRisesThroughTenMinutesOfPlayWithoutAnUpgrade) {
    Build();
    AddDriver(1.0f, 0);  // a fresh miner's pace: a piece of size 1 a second
    int previous = money(), lastMinute = money();
    for (int minute = 1; minute <= 10; ++minute) {
        for (int i = 0; i < 3600; ++i) {
            Frame();
            ASSERT_GE(money(), previous);
            previous = money();
        }
        SCOPED_TRACE(minute);
        EXPECT_GT(money(), lastMinute + 10) << "income every minute";
        lastMinute = money();
    }
    EXPECT_EQ(record().conveyorLevel, 1);
    EXPECT_EQ(record().trolleyLevel, 1);
    EXPECT_EQ(record().incomeLevel, 1);
}

}  // namespace
