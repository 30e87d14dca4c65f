#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/scene/Scene.h"
#include "mine/PiecePlace.h"

class Resource;

// Follows the road of every resource piece as a conservation law, for tests and long headless runs. Call
// Check() between frames: every piece out of its pool is in the one place its state says, and in exactly
// the lists that hold that place (the floor's registry, a cart, the stack, a bucket; the cart's piece being
// unloaded, the conveyor's unpaid load), pieces move only forward along the road (thrown, loose, flying
// into the cart, in the cart, flying to the stack, stacked, flying into a bucket, in a bucket, back in the
// pool), only a loose piece waits out of physics, and the wallet's income since the audit began must
// equal the values of the pieces paid meanwhile, each rounded down on its own, less what was spent on
// upgrades (told with Spent) and what a full wallet withheld. No loose piece stays stranded above the
// floor, out of the minecart's reach, for more than kStrandedSeconds. The stack is a packed pile: its n-th
// piece lies on the n-th slot, and no two pieces share one. It reads the game's registries and lists and
// changes nothing.
class PieceAudit {
  public:
    using Place = PiecePlace;
    // A loose piece may lie (or wait) stranded above the floor, out of the minecart's reach, this long.
    static constexpr double kStrandedSeconds = 5.0;

    // Takes the scene as it is as the starting point (a restored game starts with pieces out of their
    // pools, and with money).
    explicit PieceAudit(engine::Scene& scene);

    // False on the first fault found, which failure() then describes; later checks keep failing.
    bool Check();
    const std::string& failure() const { return failure_; }
    // Money the wallet paid out since the audit began (purchases): income is what the wallet gained plus it.
    void Spent(std::int64_t amount) { spent_ += amount; }

    // What the audit saw happen since it began.
    long long thrown() const { return thrown_; }
    long long collected() const { return collected_; }
    long long stacked() const { return stacked_; }
    long long paid() const { return paid_; }
    long long returned() const { return returned_; }  // emptied from a bucket back into a pool
    long long expectedIncome() const { return expectedIncome_; }
    // Income the full wallet did not take since the audit began.
    long long withheld() const;
    long long checks() const { return checks_; }
    // Pieces now in a place (Pooled counts only pieces the audit has seen out of their pools).
    long long CountIn(Place place) const;

  private:
    struct Membership {
        int registry = 0;
        int cart = 0;
        int stack = 0;
        int bucket = 0;
        bool unloading = false;     // the cart's piece flying to the stack
        bool unpaidFlight = false;  // the conveyor's piece flying into a bucket, not yet paid
    };
    // The piece's own place, once its lists agree with it.
    bool Classify(const Resource& piece, const Membership& m, Place& place);
    void Gather();
    bool Fail(std::string message);
    bool Advance(const Resource& piece, Place from, Place to);
    bool CheckStack();
    bool CheckHeights();

    engine::Scene* scene_;
    std::unordered_map<const Resource*, Membership> members_;  // rebuilt every check
    std::unordered_map<const Resource*, Place> places_;
    // Loose pieces found stranded above the floor, with the time they were first found there.
    std::unordered_map<const Resource*, double> strandedSince_;
    std::int64_t startMoney_ = 0;
    long long startWithheld_ = 0;
    std::int64_t spent_ = 0;
    long long thrown_ = 0, collected_ = 0, stacked_ = 0, paid_ = 0, returned_ = 0, expectedIncome_ = 0;
    long long checks_ = 0;
    long long startPaidCount_ = 0;
    std::string failure_;
};
