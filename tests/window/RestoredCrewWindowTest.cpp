// A restored game's first picture: each miner comes back inside a cell and walks out to the cell it works,
// but its figure already stands there, in view, and the conveyor's desk shows the buckets' real size. The
// same under the panel of a time away, where the world waits and no frame steps, and on the frame after its
// button is pressed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "economy/SaveTimeFile.h"
#include "engine/base/Log.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextLabel.h"
#include "miners/CharacterPoser.h"
#include "miners/CrewSpacing.h"
#include "miners/Miner.h"
#include "miners/MinersController.h"
#include "scene/Session.h"
#include "transport/Conveyor.h"
#include "transport/ConveyorBucket.h"
#include "transport/Minecart.h"
#include "window/WindowFixture.h"

namespace {

using engine::Vector3;

constexpr float kStep = 1.0f / 60.0f;
// How far the crew's spacing may stand a figure off its miner's place (CrewSpacing::maxPush), and a little.
constexpr float kMostSpacing = 0.3f;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "digdeep-restored-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// How a restored game is opened: as the window opens it (the starts before the first frame, a time away's
// panel or not), or as a screenshot does (the first frame runs the starts).
struct Opening {
    const char* name;
    bool startNow;
    bool away;
};

class RestoredCrewWindowTest : public WindowTest, public ::testing::WithParamInterface<Opening> {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        PlaySave();
    }

    // A game with a crew of four, played for ten seconds and saved.
    void PlaySave() {
        SessionSetup setup;
        setup.dataFolder = folder_.path();
        Session played(setup);
        const auto entered = played.Enter();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(played.objects().roster->AddMiner());
        for (int i = 0; i < 600; ++i) played.Frame(played.input(), kStep);
        ASSERT_TRUE(played.Save());
    }

    std::unique_ptr<Session> Restore(const Opening& opening) {
        SessionSetup setup;
        setup.dataFolder = folder_.path();
        setup.presentation = true;
        setup.startNow = opening.startNow;
        setup.awayPanel = opening.away;
        if (opening.away) {
            const double now = SaveTimeFile::Now();
            setup.claim = OfflineProgress::Claim{now - 3600, now};
        }
        auto session = std::make_unique<Session>(setup);
        if (opening.away) {
            const auto entered = session->Enter();
            EXPECT_TRUE(session->grant().has_value());
            if (session->grant()) session->awayGate().Show(*session->grant());
        }
        return session;
    }

    Picture Draw(Session& session) {
        Picture p;
        p.width = width();
        p.height = height();
        renderer().Draw(session.scene(), p.width, p.height);
        renderer().ReadPixels(p.width, p.height, p.rgba);
        window().Present();
        return p;
    }

    // Where each miner's figure stands in the picture of this frame: every one in view, none hidden in the
    // rock (its head's pixels change when the figures are hidden), and the desk shows the buckets' size.
    // The pictures are kept in build/<preset>/window-shots/restored-*.png.
    std::map<const Miner*, Vector3> CheckPicture(Session& session, const std::string& shot) {
        std::map<const Miner*, Vector3> figures;
        const engine::Camera& camera = *session.objects().mine.camera;
        const Picture with = Draw(session);
        Keep(with, shot);
        // The panel of a time away covers the crew: there its places alone tell.
        const bool inView = !session.awayGate().Waiting();
        // The cart passes in front of the crew: out of both pictures, so that only the rock can hide a head.
        std::vector<engine::GameObject*> carts;
        for (Minecart* cart : session.scene().ActiveComponents<Minecart>())
            carts.push_back(&cart->gameObject());
        for (engine::GameObject* cart : carts) cart->SetActive(false);
        const Picture seen = Draw(session);
        for (Miner* miner : session.scene().ActiveComponents<Miner>()) {
            engine::Transform* figure = CrewSpacing::FigureOf(*miner);
            EXPECT_NE(figure, nullptr);
            if (figure == nullptr) continue;
            figures[miner] = figure->position();
            figure->gameObject().SetActive(false);
        }
        EXPECT_EQ(figures.size(), 4u);
        const Picture without = Draw(session);
        for (auto& [miner, at] : figures) {
            const auto* poser = miner->gameObject().GetComponent<CharacterPoser>();
            const Vector3 s = camera.WorldToScreenPoint(poser->parts.head->position() + Vector3{0, 0.1f, 0});
            int most = 0;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) {
                    const Picture::Rgb a =
                        with.atScreen(s.x + static_cast<float>(dx), s.y + static_cast<float>(dy));
                    const Picture::Rgb b =
                        without.atScreen(s.x + static_cast<float>(dx), s.y + static_cast<float>(dy));
                    most = std::max(most, std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b));
                }
            if (inView) {
                EXPECT_GT(most, 60) << shot << ": the head of the figure at " << at.x << ", " << at.y << ", "
                                    << at.z << " is hidden";
            }
            CrewSpacing::FigureOf(*miner)->gameObject().SetActive(true);
        }
        for (engine::GameObject* cart : carts) cart->SetActive(true);
        const Conveyor& conveyor = *session.objects().conveyor;
        EXPECT_FALSE(conveyor.buckets.empty());
        if (!conveyor.buckets.empty()) {
            const int capacity = conveyor.buckets.front()->capacity;
            EXPECT_GT(capacity, 0);
            const std::string text = conveyor.deskText->text();
            EXPECT_TRUE(text.ends_with("/" + std::to_string(capacity)))
                << shot << ": the desk shows " << text;
        }
        return figures;
    }

    // Plays on until every miner is at work, and checks that each figure of the first picture stood where
    // its miner came to work (give or take the room the crew's spacing makes).
    void ExpectStoodWhereTheyWork(Session& session, const std::map<const Miner*, Vector3>& figures) {
        std::map<const Miner*, Vector3> working;
        for (int frame = 0; frame < 300 && working.size() < figures.size(); ++frame) {
            session.Frame(session.input(), kStep);
            for (const Miner* miner : session.scene().ActiveComponents<Miner>())
                if (miner->currentState == MinerState::DIG && !working.contains(miner))
                    working[miner] = miner->transform().position();
        }
        ASSERT_EQ(working.size(), figures.size()) << "not every miner got to work";
        for (const auto& [miner, at] : figures) {
            const Vector3 place = working.at(miner);
            const float across = std::hypot(at.x - place.x, at.z - place.z);
            EXPECT_LE(across, kMostSpacing) << "a figure stood at " << at.x << ", " << at.z
                                            << "; its miner works at " << place.x << ", " << place.z;
            EXPECT_NEAR(at.y, place.y, 0.01f);
        }
    }

    engine::LogCapture quiet_;
    TempFolder folder_;
};

TEST_P(RestoredCrewWindowTest, FirstPictureShowsTheCrewWhereItWorksAndTheBucketsSize) {
    const Opening opening = GetParam();
    std::unique_ptr<Session> session = Restore(opening);
    const auto entered = session->Enter();
    const AwayGate::Outcome first = session->Frame(session->input(), kStep);
    EXPECT_EQ(first, opening.away ? AwayGate::Outcome::Waited : AwayGate::Outcome::Stepped);
    const std::map<const Miner*, Vector3> figures =
        CheckPicture(*session, std::string("restored-") + opening.name);
    if (opening.away) {
        // The panel's button pressed: the first frame the world steps.
        session->awayGate().Take();
        EXPECT_EQ(session->Frame(session->input(), kStep), AwayGate::Outcome::Stepped);
        CheckPicture(*session, std::string("restored-") + opening.name + "-collected");
    }
    ExpectStoodWhereTheyWork(*session, figures);
}

INSTANTIATE_TEST_SUITE_P(Openings, RestoredCrewWindowTest,
                         ::testing::Values(Opening{"window", true, false}, Opening{"away-panel", true, true},
                                           Opening{"screenshot", false, false}),
                         [](const ::testing::TestParamInfo<Opening>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
