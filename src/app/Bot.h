#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"

namespace engine {
class Scene;
}
class UpgradeButton;

// A player for headless runs: taps the mine every few seconds and buys the cheapest upgrade it can afford,
// by pressing that upgrade's button on the panel as the player's finger would. It decides from the frames it
// has played, the prices and the wallet alone, so a run with the same seed and save is the same run.
class Bot {
  public:
    static constexpr double kSecondsBetweenTaps = 3.0;

    // Which upgrades it buys: any, or only hires and merges (a player who grows the crew and leaves the
    // transport as it is).
    enum class Strategy { Cheapest, HireAndMerge };
    // The strategy of that command-line name ("cheapest", "hire-merge"); false for another name.
    static bool StrategyNamed(const std::string& name, Strategy& strategy);

    // After the scene is built and started: the panel's buttons are looked up once.
    Bot(engine::Scene& scene, float fixedStep, Strategy strategy = Strategy::Cheapest);

    // Before every frame: a tap for the frame when one is due, and at most one purchase.
    void BeforeFrame();

    // Where the bot taps: the upper middle of the screen, above the panel and clear of its buttons.
    static engine::Vector2 TapPosition();

    long long taps() const { return taps_; }
    int purchases() const { return purchases_; }
    // What the purchases took from the wallet.
    long long paid() const { return paid_; }
    std::size_t buttonCount() const { return buttons_.size(); }

  private:
    void BuyCheapest();

    engine::Scene& scene_;
    std::vector<UpgradeButton*> buttons_;
    Strategy strategy_;
    long long framesBetweenTaps_;
    long long frames_ = 0;  // frames the bot has played
    long long taps_ = 0;
    int purchases_ = 0;
    long long paid_ = 0;
};
