#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Bot.h"
#include "app/UpgradeKinds.h"
#include "economy/CurrentMine.h"
#include "economy/MoneyHandler.h"
#include "economy/SaveObjectCodec.h"
#include "economy/SaveTimeFile.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "miners/CharacterPoser.h"
#include "miners/MinersController.h"
#include "miners/SeeThroughCells.h"
#include "progress/LevelBalanceManager.h"
#include "scene/Session.h"
#include "scene/StateHash.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

namespace {
constexpr float kStep = 1.0f / 60.0f;
constexpr int kFrames = 150 * 60;  // long enough for the bot to buy a few levels

// What a game is, as far as another game could spoil it.
struct Seen {
    std::uint64_t hash = 0;
    int money = 0;
    std::array<int, 5> levels{};
    float depth = 0;
    std::size_t miners = 0;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "hash " << std::hex << seen.hash << std::dec << ", money " << seen.money << ", levels";
    for (const int level : seen.levels) *out << " " << level;
    *out << ", depth " << seen.depth << ", miners " << seen.miners;
}

Seen SeenIn(Session& session) {
    const auto entered = session.Enter();
    Seen seen;
    seen.hash = StateHash::Of(session.scene(), session.objects());
    seen.money = MoneyHandler::CurrentMoney();
    seen.levels = UpgradeLevels(session.record());
    seen.depth = session.record().currentY;
    seen.miners = session.objects().roster->miners.size();
    return seen;
}

SessionSetup SetupIn(const TempDir& folder, std::uint64_t seed) {
    SessionSetup setup;
    setup.seed = seed;
    setup.dataFolder = folder.path().string();
    setup.recordSaveTimes = true;
    return setup;
}

// A game with a player who taps and buys, a frame at a time.
struct PlayedGame {
    explicit PlayedGame(const SessionSetup& setup, bool withBot) : session(std::make_unique<Session>(setup)) {
        if (withBot) {
            const auto entered = session->Enter();
            bot.emplace(session->scene(), kStep);
        }
    }
    void Frame() {
        if (bot) {
            const auto entered = session->Enter();
            bot->BeforeFrame();
        }
        session->Frame(session->input(), kStep);
    }

    std::unique_ptr<Session> session;
    std::optional<Bot> bot;
};

std::vector<std::uint8_t> SaveBytes(const TempDir& folder) {
    return ReadBytes(folder.path() / "SaveData" / "GameSave.comp3");
}

SaveObject SaveIn(const TempDir& folder) {
    save_codec::DecodeResult decoded = save_codec::Decode(SaveBytes(folder));
    EXPECT_TRUE(decoded.save) << folder.path() << ": " << decoded.error;
    return decoded.save.value_or(SaveObject{});
}

// What a restore makes anew may differ from what was saved: the rails' next height and the bucket loop's
// (written, never read), the heights of the layers below the floor (generated again from the depth, equal
// but for the last bit), and a loose piece it finds outside the mine or on another's place (put back on its
// floor, kind and order kept). Everything else comes back to the bit.
void ExpectSameSave(SaveObject after, const SaveObject& before) {
    ASSERT_EQ(after.levels.size(), before.levels.size());
    int moved = 0;
    for (std::size_t mine = 0; mine < after.levels.size(); ++mine) {
        LevelData& record = after.levels[mine];
        const LevelData& was = before.levels[mine];
        record.conveyorRailsPosition = was.conveyorRailsPosition;
        record.conveyorCheckPositionsY = was.conveyorCheckPositionsY;
        ASSERT_EQ(record.cells.size(), was.cells.size()) << "mine " << mine + 1;
        const auto floor = static_cast<std::size_t>(std::max(0, record.remainingCellsOnFloor));
        for (std::size_t i = floor; i < record.cells.size(); ++i) record.cells[i].y = was.cells[i].y;
        ASSERT_EQ(record.dropedResources.size(), was.dropedResources.size()) << "mine " << mine + 1;
        for (std::size_t i = 0; i < record.dropedResources.size(); ++i) {
            MineResourceData& piece = record.dropedResources[i];
            if (piece == was.dropedResources[i]) continue;
            EXPECT_EQ(piece.y, record.currentY) << "a piece moved elsewhere than onto its floor";
            piece.y = was.dropedResources[i].y;
            ++moved;
        }
    }
    EXPECT_LE(moved, 3);
    EXPECT_EQ(after, before);
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::ResetClassState(); }
    void TearDown() override { engine::ResetClassState(); }
    engine::LogCapture quiet_;  // start-up prints the balance tables
};

// One game played alone, then the same game played frame by frame beside another: every frame of the one
// steps, taps and buys in its own registry, so it ends bit for bit as it did alone, and the other (no
// player, another seed, another folder) keeps its own money, levels, record and clock.
TEST_F(SessionTest, TwoSessionsInOneProcessDoNotSeeEachOther) {
    Seen alone;
    {
        TempDir folder;
        PlayedGame game(SetupIn(folder, 1), true);
        for (int i = 0; i < kFrames; ++i) game.Frame();
        alone = SeenIn(*game.session);
        ASSERT_GT(game.bot->purchases(), 0) << "the bot bought nothing: the levels prove nothing";
    }
    Seen idleAlone;
    {
        TempDir folder;
        PlayedGame game(SetupIn(folder, 9), false);
        for (int i = 0; i < kFrames; ++i) game.Frame();
        idleAlone = SeenIn(*game.session);
    }
    ASSERT_NE(alone.levels, idleAlone.levels);

    TempDir folderA, folderB;
    PlayedGame played(SetupIn(folderA, 1), true);
    PlayedGame idle(SetupIn(folderB, 9), false);
    for (int i = 0; i < kFrames; ++i) {
        played.Frame();
        idle.Frame();
    }
    EXPECT_EQ(SeenIn(*played.session), alone);
    EXPECT_EQ(SeenIn(*idle.session), idleAlone);
    {
        const auto entered = played.session->Enter();
        EXPECT_EQ(&CurrentMine::Record(), &played.session->record());
    }
    {
        const auto entered = idle.session->Enter();
        EXPECT_EQ(&CurrentMine::Record(), &idle.session->record());
    }

    // Each saves into its own folder, with the time of the save beside it.
    ASSERT_TRUE(played.session->Save());
    ASSERT_TRUE(idle.session->Save());
    for (const TempDir* folder : {&folderA, &folderB}) {
        std::string why;
        EXPECT_TRUE(SaveTimeFile::Read((folder->path() / "SaveData" / SaveTimeFile::kFileName).string(), why))
            << folder->path() << ": " << why;
    }
    const save_codec::DecodeResult savedA = save_codec::Decode(SaveBytes(folderA));
    const save_codec::DecodeResult savedB = save_codec::Decode(SaveBytes(folderB));
    ASSERT_TRUE(savedA.save && savedB.save);
    EXPECT_EQ(savedA.save->Money, alone.money);
    EXPECT_EQ(savedB.save->Money, idleAlone.money);
    EXPECT_EQ(UpgradeLevels(savedA.save->levels[0]), alone.levels);
    EXPECT_EQ(UpgradeLevels(savedB.save->levels[0]), idleAlone.levels);
}

// A game torn down and built again from its save (from its folder, or from the record itself in another
// folder) comes back as it was saved: saving it again writes the same save.
TEST_F(SessionTest, TornDownAndBuiltAgainFromItsSaveComesBackTheSame) {
    TempDir folder, other;
    Seen before;
    {
        PlayedGame game(SetupIn(folder, 1), true);
        for (int i = 0; i < kFrames; ++i) game.Frame();
        game.session->Quit();  // the quit's save
        before = SeenIn(*game.session);
    }
    const SaveObject saved = SaveIn(folder);

    Session again(SetupIn(folder, 1));
    Session fromRecord(SetupIn(other, 1), saved);
    for (Session* session : {&again, &fromRecord}) {
        const Seen after = SeenIn(*session);
        EXPECT_EQ(after.money, before.money);
        EXPECT_EQ(after.levels, before.levels);
        EXPECT_EQ(after.depth, before.depth);
        EXPECT_EQ(after.miners, before.miners);
        ASSERT_TRUE(session->Save());
    }
    ExpectSameSave(SaveIn(folder), saved);
    ExpectSameSave(SaveIn(other), saved);
    // The same game, from its folder or from its record, plays on the same, side by side.
    for (int i = 0; i < 10 * 60; ++i) {
        again.Frame(again.input(), kStep);
        fromRecord.Frame(fromRecord.input(), kStep);
    }
    EXPECT_EQ(SeenIn(again), SeenIn(fromRecord));
}

// A game nothing draws (the headless runner's) skips the look alone: the cells' see-through fading and the
// figures' poses. It plays bit for bit as a drawn game with the same player, seed and save.
TEST_F(SessionTest, AGameNothingDrawsSkipsTheLookAndPlaysAsADrawnOne) {
    struct Played {
        Seen seen;
        bool seeThroughOn = false;
        std::size_t posed = 0;  // miners whose figure follows their animator
        std::size_t miners = 0;
    };
    auto play = [](bool presentation) {
        TempDir folder;
        SessionSetup setup = SetupIn(folder, 3);
        setup.presentation = presentation;
        PlayedGame game(setup, true);
        for (int i = 0; i < kFrames; ++i) game.Frame();
        Played played;
        played.seen = SeenIn(*game.session);
        const auto entered = game.session->Enter();
        played.seeThroughOn = game.session->objects().seeThrough->shown;
        for (const auto& miner : game.session->objects().roster->miners) {
            if (!miner) continue;
            ++played.miners;
            if (miner->gameObject().GetComponent<CharacterPoser>()->shown) ++played.posed;
        }
        return played;
    };
    const Played drawn = play(true);
    const Played headless = play(false);
    EXPECT_EQ(headless.seen, drawn.seen);
    ASSERT_GT(drawn.miners, 1u);
    EXPECT_TRUE(drawn.seeThroughOn);
    EXPECT_EQ(drawn.posed, drawn.miners);
    EXPECT_FALSE(headless.seeThroughOn);
    EXPECT_EQ(headless.posed, 0u);
}

}  // namespace
