#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "economy/PieceLimits.h"
#include "engine/math/Mathf.h"
#include "progress/FastForward.h"
#include "progress/MineModel.h"
#include "rules/ConveyorRules.h"
#include "rules/MinecartRules.h"
#include "rules/MinerRules.h"
#include "rules/MinerWorld.h"
#include "rules/WalletRules.h"

// The fast-forward's mine, stepped a frame at a time: the crew's members, the pieces' flights and floor
// spots, the put-back of pieces saved inside cells, and the cart and bucket loop, which are stepped by
// their rules with this as their world. It keeps each miner's breaks by window for the settled rates.
class FastForwardWorld final : private MinecartWorld, private ConveyorWorld {
  public:
    using Point = MineModel::Point;

    FastForwardWorld(const MineModel& model, const FastForward::Mine& start);

    void Step() {
        ++frame_;
        for (CrewMember& miner : crew_) MinerRules::Step(miner, m_.crew, m_.dt, miner);
        while (!flights_.empty() && flights_.front().landAt <= frame_) {
            const Flight f = flights_.front();
            flights_.pop_front();
            Lay(Spill(f.spot), f.kind, 1);
        }
        while (!cartFlights_.empty() && cartFlights_.front() <= frame_) {
            cartFlights_.pop_front();
            --registered_;
        }
        if (nextInCell_ < mine_.inCells.size() && frame_ % returnFrames_ == 0) PutBack();
        StepCart();
        StepConveyor();
    }

    // What the crew does a frame, each miner timed from one of its cells' breaks to a later one (whole
    // cycles of its walks and swings, so a stretch's ends cut none short), and what its hits bring.
    struct Rates {
        double hits = 0;
        double cells = 0;
        double pieces = 0;
        double income = 0;
    };

    // A window's end: each miner's first break from here on is kept.
    void MarkWindow(std::size_t window) {
        for (Break& b : firstBreak_[window % kWatched]) b = Break{};
    }

    // The rates from each miner's first break since the window `since` to its last; none when a miner
    // broke no two cells at least `leastFrames` apart in that time.
    std::optional<Rates> RatesSince(std::size_t since, long long leastFrames) const;

    long long frame() const { return frame_; }
    std::int64_t income() const { return income_; }
    std::int64_t cellsBroken() const { return cellsBroken_; }
    std::int64_t hits() const { return hits_; }
    std::int64_t paid() const { return paid_; }
    std::int32_t floorsTaken() const { return floorsTaken_; }
    std::int64_t buffered() const { return registered_ + static_cast<std::int64_t>(mine_.stack.size()); }
    int cellsGoneOnFloor() const {
        return static_cast<int>(std::count(mine_.floorLeft.begin(), mine_.floorLeft.end(), false));
    }

    // The mine as it stands: what the cart carries and what flies goes on top of the stack.
    FastForward::Mine EndState() const;

    void CountStartLying();

  private:
    static float Distance(Point a, Point b) { return MineModel::Distance(a, b); }
    static float Sign(float v) { return static_cast<float>((v > 0) - (v < 0)); }

    // A miner of the crew, and the world its work meets: a cell of the floor held as hit points, pieces
    // thrown to the cell's landing spots.
    class CrewMember final : public MinerWork, public MinerWorld {
      public:
        CrewMember(FastForwardWorld& sim, std::size_t index) : sim_(&sim), index_(index) {}

        int cell = -1;
        int hp = 0;             // the claimed cell's
        bool softCell = false;  // of a fresh mine's top layer
        std::int32_t floor = 0;
        Point position;
        std::int64_t hits = 0;
        std::int64_t cells = 0;
        std::int64_t piecesPerHit = 0;
        std::int64_t incomePerHit = 0;  // what its pieces are paid

        void ClaimCell() override {
            FastForwardWorld& sim = *sim_;
            cell = sim.Claim(position);
            floor = sim.floorsTaken_;
            hp = sim.floorHP_;
            softCell = sim.freshFloor_;
            position = StandPoint(position, sim.m_.cells[static_cast<std::size_t>(cell)]);
        }
        const std::vector<ResourceInMergeLevels>& PiecesPerHit() const override {
            return sim_->m_.piecesPerHit;
        }
        std::size_t LoosePieces() const override { return static_cast<std::size_t>(sim_->registered_); }
        void HitCell(int damage) override {
            hp -= damage;
            ++hits;
            ++sim_->hits_;
        }
        void ThrowPiece(int kind) override { sim_->Throw(cell, kind); }
        void HitThrown() override {}
        int CellHP() const override { return hp; }
        void NextSwing() override {}
        void BreakCell() override {
            FastForwardWorld& sim = *sim_;
            ++sim.cellsBroken_;
            ++cells;
            sim.NoteBreak(*this, index_);
            if (floor == sim.floorsTaken_) sim.mine_.floorLeft[static_cast<std::size_t>(cell)] = false;
        }

      private:
        FastForwardWorld* sim_;
        std::size_t index_;
    };
    struct Break {
        long long frame = -1;
        std::int64_t hits = 0;
        std::int64_t cells = 0;
    };
    static constexpr std::size_t kWatched = 3;  // the windows of a settled stretch and the one after

    // Where a miner stands on the map to dig a cell: a unit short of it on each axis, on the side it comes
    // from (MinerRules::StandPoint). A crew restored onto cells stays on its first one: stepping off it as
    // the scene's miners do moves the settled rates' eight hours by a quarter of a percent.
    static Point StandPoint(Point from, Point cell) {
        return {cell.x - Sign(cell.x - from.x), cell.z - Sign(cell.z - from.z)};
    }

    void NoteBreak(const CrewMember& miner, std::size_t i) {
        const Break now{frame_, miner.hits, miner.cells};
        lastBreak_[i] = now;
        // A fresh mine's top layer breaks in fewer hits: the crew's cycles are timed from its last cell.
        for (auto& window : firstBreak_) {
            if (window[i].frame < 0 || miner.softCell) window[i] = now;
        }
    }

    struct Flight {
        long long landAt;
        std::int16_t spot;
        std::int8_t kind;
    };

    void TakeFloor(int hp, bool fresh) {
        ++floorsTaken_;
        // The floor's top is now a layer lower: a cart in a hole is on it.
        cartHeight_ += m_.layerHeight;
        cartDown_ = false;
        mine_.floorLeft.fill(true);
        claimed_.fill(false);
        floorHP_ = hp;
        freshFloor_ = fresh;
    }

    int Claim(Point from) {
        bool any = false;
        for (int i = 0; i < MineModel::kFloorCells; ++i) any = any || (mine_.floorLeft[i] && !claimed_[i]);
        if (!any) TakeFloor(m_.cellHP, false);
        const int best = MinerRules::NearestFreeCell(
            MineModel::kFloorCells, [&](std::size_t i) { return mine_.floorLeft[i] && !claimed_[i]; },
            [&](std::size_t i) { return Distance(m_.cells[i], from); });
        claimed_[static_cast<std::size_t>(best)] = true;
        return best;
    }

    // A piece flies from the cell to the next of its landing spots in turn.
    void Throw(int cell, int kind) {
        int& turn = nextSpot_[static_cast<std::size_t>(cell)];
        const int spot = cell * MineModel::kSpotsPerCell + turn;
        turn = (turn + 1) % MineModel::kSpotsPerCell;
        flights_.push_back(
            {frame_ + flightFrames_, static_cast<std::int16_t>(spot), static_cast<std::int8_t>(kind)});
        ++registered_;
    }

    // The next piece saved inside a cell goes back on the floor, on its cells in turn: in the middle of
    // one, or on the nearest spot with room.
    void PutBack() {
        const int kind = mine_.inCells[nextInCell_++];
        const int cell = putBackCell_;
        putBackCell_ = (putBackCell_ + 1) % MineModel::kFloorCells;
        constexpr int kMiddle = MineModel::kSpotsPerCell / 2;
        Lay(Spill(cell * MineModel::kSpotsPerCell + kMiddle), kind, 1);
    }

    std::int64_t Held(std::size_t spot) const {
        const auto& bin = mine_.loose[spot];
        return bin[0] + bin[1] + bin[2];
    }

    // A piece landing on a spot that holds all it can rolls to the nearest that has room (anywhere, once
    // the floor is covered).
    int Spill(int spot) {
        const auto from = static_cast<std::size_t>(spot);
        if (Held(from) < m_.piecesPerSpot) return spot;
        const std::int16_t* row = NearestFirst(from);
        for (std::size_t i = 0; i < MineModel::kSpots; ++i) {
            const auto to = static_cast<std::size_t>(row[i]);
            if (Held(to) < m_.piecesPerSpot) return static_cast<int>(to);
        }
        return spot;
    }
    // The spots by distance from one, nearest first (ties in spot order), worked out the first time that
    // spot is full: most runs fill few of them.
    const std::int16_t* NearestFirst(std::size_t from);

    void Lay(int spot, int kind, std::int64_t count) {
        mine_.loose[static_cast<std::size_t>(spot)][static_cast<std::size_t>(kind)] += count;
        lying_ += count;
        const int cell = spot / MineModel::kSpotsPerCell;
        cellLying_[static_cast<std::size_t>(cell)] += count;
        if (count > 0) lyingCells_ |= std::uint32_t{1} << cell;
    }

    int SizeOf(int kind) const { return m_.pieceSizes[static_cast<std::size_t>(kind)]; }
    std::int64_t PieceIncome(int kind) const {
        return WalletRules::Income(WalletRules::PaymentValue(m_.conveyor.incomeValue, SizeOf(kind)));
    }

    void StepCart() {
        if (resetAt_ == frame_) cartState_.canUnload = true;
        FollowHeight();
        MinecartRules::Step(cartState_, m_.cart, *this, m_.dt);
    }

    // The cart's world: the model's floor and stack.
    friend class ::MinecartRules;
    float DistanceToUnload() const override { return Distance(cartPosition_, m_.unloadSpot); }
    int LoadCount() const override { return static_cast<int>(cart_.size()); }
    bool StackHasRoom() const override { return mine_.stack.size() < PieceLimits::kStackPlayCap; }
    bool LooseLeft() const override { return registered_ != 0; }
    void ScheduleReset(float delay) override { resetAt_ = frame_ + FastForward::FramesUntil(delay, m_.dt); }
    void DriveToward(float x, float z, float dt) override { Drive({x, z}, m_.cartSpeed * dt); }
    // It drives straight in, and is there at once.
    void Approach(float dt) override { Drive(m_.unloadSpot, m_.cartSpeed * dt); }
    void StartThrow() override {}
    void PoseThrow() override {}
    int ThrownSize() const override { return SizeOf(cart_.back()); }
    void LandThrown() override {
        mine_.stack.push_back(cart_.back());
        cart_.pop_back();
    }
    void DropThrown() override {}

    // Whether the cart is nearer than `limit` to a point, measured again only once the cart may have
    // crossed that distance: it moves a step a frame at most (a little more allowed for rounding).
    struct Reach {
        long long until = 0;  // the answer holds for frames before this
        float limit = 0;      // for this distance
        bool inside = false;
    };
    bool InReach(Reach& reach, Point point, float limit) {
        if (frame_ < reach.until && reach.limit == limit) return reach.inside;
        reach.limit = limit;
        const float d = Distance(cartPosition_, point);
        reach.inside = d < limit;
        const float room = std::abs(d - limit) - 1e-4f;
        const float step = m_.cartSpeed * m_.dt * 1.01f + 1e-5f;
        const float frames = room > 0 ? std::min(room / step, 1e6f) : 0;
        reach.until = frame_ + 1 + static_cast<long long>(frames);
        return reach.inside;
    }

    // The floor cell under a point.
    int CellUnder(Point p) const {
        const Point origin = m_.cells[0];
        const auto j = std::lround((p.x - origin.x) / m_.cellSpacing);
        const auto k = std::lround((origin.z - p.z) / m_.cellSpacing);
        constexpr long kSide = 5;
        return static_cast<int>(std::clamp(j, 0L, kSide - 1) * kSide + std::clamp(k, 0L, kSide - 1));
    }

    // The cart rides on what its ray ahead finds below it: over a broken cell it goes down a layer, and
    // stays there (the ray then starts inside the standing cells) until the next floor is taken.
    void FollowHeight() {
        const Point ahead{cartPosition_.x + heading_.x * m_.rayAhead,
                          cartPosition_.z + heading_.z * m_.rayAhead};
        if (!mine_.floorLeft[static_cast<std::size_t>(CellUnder(ahead))]) cartDown_ = true;
        cartHeight_ = engine::SmoothDamp(cartHeight_, cartDown_ ? -m_.layerHeight : 0.0f, cartClimb_,
                                         m_.heightChangeTime, std::numeric_limits<float>::infinity(), m_.dt);
    }
    void Drive(Point target, float step);

    // How near a spot's pieces must be on the map to be within the cart's reach, with the height between.
    float MapReach(float height) const {
        const float left = m_.reach * m_.reach - height * height;
        return left > 0 ? std::sqrt(left) : 0;
    }

    // The cart takes what lies in its reach in the order the game's registry hands it out, the oldest
    // first: kinds come interleaved as the crew threw them (or as a save holds them), not one kind after
    // another, so a load from mixed heaps carries each kind in turn. Modelled as rounds, a piece of each
    // kind from each spot in reach a round, until the cart is full or nothing more fits.
    void PickUp() override;

    void Take(int spot, int kind) {
        --mine_.loose[static_cast<std::size_t>(spot)][static_cast<std::size_t>(kind)];
        --lying_;
        const int cell = spot / MineModel::kSpotsPerCell;
        if (--cellLying_[static_cast<std::size_t>(cell)] == 0) lyingCells_ &= ~(std::uint32_t{1} << cell);
        cart_.push_back(static_cast<std::int8_t>(kind));
        cartFlights_.push_back(frame_ + collectFrames_);
    }

    void StepConveyor() { ConveyorRules::Step(loopState_, m_.conveyor, *this, m_.dt); }

    friend class ::ConveyorRules;
    // The loop's world: a bucket every bucketSpacing passes the stack, the one below it taking what it can.
    bool StackEmpty() const override { return mine_.stack.empty(); }
    int TopSize() const override { return SizeOf(mine_.stack.back()); }
    int LoadFill() const override { return bucketFill_; }
    void LoadTop() override {
        loadKind_ = mine_.stack.back();
        mine_.stack.pop_back();
        bucketFill_ += SizeOf(loadKind_);
    }
    void PoseLoad(float) override {}
    int LoadSize() const override { return SizeOf(loadKind_); }
    void Pay(float, std::int32_t income) override {
        income_ += income;
        ++paid_;
    }
    void LoadLanded() override {}
    void LoadingDone() override {}
    void MoveLoop(float dt) override;

    const MineModel& m_;
    FastForward::Mine mine_;
    std::array<bool, MineModel::kFloorCells> claimed_{};
    std::int32_t floorHP_ = 0;  // of the floor's cells
    bool freshFloor_ = false;   // the floor is a fresh mine's top layer
    int flightFrames_ = 45, collectFrames_ = 24;
    long long frame_ = 0;
    std::vector<CrewMember> crew_;
    std::vector<Break> lastBreak_;                         // by miner
    std::array<std::vector<Break>, kWatched> firstBreak_;  // by window, then miner
    std::deque<Flight> flights_;
    std::deque<long long> cartFlights_;
    std::int64_t registered_ = 0;  // loose pieces as the miners count them: flying, lying, flying to the cart
    std::int64_t lying_ = 0;
    std::array<std::int64_t, MineModel::kFloorCells> cellLying_{};
    std::uint32_t lyingCells_ = 0;  // bit c: cell c has pieces lying about it
    static_assert(MineModel::kFloorCells <= 32);
    std::array<int, MineModel::kFloorCells> nextSpot_{};
    float spotReach_ = 0;
    std::size_t nextInCell_ = 0;  // of mine_.inCells, the next put back
    int putBackCell_ = 0;
    int returnFrames_ = 6;
    float cartHeight_ = 0;  // above the floor's top
    float cartClimb_ = 0;   // its speed
    bool cartDown_ = false;
    Point heading_{};
    std::array<Reach, MineModel::kFloorCells> cellInReach_{};
    std::array<Reach, MineModel::kSpots> spotInReach_{};
    std::vector<std::int16_t> inReach_;     // the spots the cart reaches this frame, reused
    std::vector<std::int16_t> byDistance_;  // a row of MineModel::kSpots for each spot, once worked out
    std::array<bool, MineModel::kSpots> rowReady_{};
    std::int64_t income_ = 0, cellsBroken_ = 0, hits_ = 0, paid_ = 0;
    std::int32_t floorsTaken_ = 0;

    Point cartPosition_;
    MinecartState cartState_;
    std::vector<std::int8_t> cart_;  // kinds, in pick-up order
    long long resetAt_ = -1;

    ConveyorState loopState_;
    std::int8_t loadKind_ = 0;
    std::int32_t bucketFill_ = 0;
    float bucketBelow_ = 0;
};
