/*
 * Sets up the simulated mine from a given one, moves its cart and buckets, and reads the crew's
 * rates and the end state back out. CountStartLying has to run once between the constructor and
 * the first Step: it sizes the table NearestFirst writes to and builds the lying counts without
 * which PickUp returns at once. During a Step the rule classes call back into PickUp, Drive and
 * MoveLoop, which share the loose bins, the cart and the stack.
 */
#include "progress/FastForwardWorld.h"

#include <bit>

#include "rules/PieceFlight.h"

namespace {
using Point = MineModel::Point;

Point MoveTowards(Point from, Point to, float maxStep) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = MineModel::Distance(from, to);
    if (length <= maxStep || length == 0) return to;
    return {from.x + dx / length * maxStep, from.z + dz / length * maxStep};
}
}  // namespace

FastForwardWorld::FastForwardWorld(const MineModel& model, const FastForward::Mine& start)
    : m_(model), mine_(start) {
    flightFrames_ = FastForward::FramesUntil(PieceFlight::kFlightTime, m_.dt);
    collectFrames_ = FastForward::FramesUntil(m_.collectTime, m_.dt);
    floorHP_ = m_.cellHP;
    for (const auto& cell : mine_.loose)
        for (const std::int64_t n : cell) registered_ += n;
    // Pieces inside cells count as registered from the start, so PutBack lays them without raising
    // the count.
    registered_ += static_cast<std::int64_t>(mine_.inCells.size());
    returnFrames_ = FastForward::FramesUntil(1.0f / m_.returnsPerSecond, m_.dt);
    if (!mine_.firstFloorTaken) {
        TakeFloor(m_.freshCellHP, true);
        // EndState copies mine_, so without this a later run from its result would take the fresh
        // layer again.
        mine_.firstFloorTaken = true;
    }
    int spot = 0;
    crew_.reserve(m_.minerLevels.size());
    for (const std::int32_t level : m_.minerLevels) {
        CrewMember& miner = crew_.emplace_back(*this, crew_.size());
        miner.level = level;
        miner.power = m_.minerDamage;
        // A restored crew stands on floor cells, spread over it.
        miner.position = m_.cells[static_cast<std::size_t>((12 + 7 * spot++) % MineModel::kFloorCells)];
        // What one hit yields is summed once here; RatesSince multiplies it by the hits a frame.
        MinerRules::ForEachPiece(MinerRules::PiecesOfHit(m_.piecesPerHit, level), [&](int kind) {
            ++miner.piecesPerHit;
            miner.incomePerHit += PieceIncome(kind);
        });
    }
    lastBreak_.resize(crew_.size());
    for (auto& window : firstBreak_) window.resize(crew_.size());
    constexpr float kStartAngle = MinecartTuning::kStartAngle;
    const MinecartRules::Point first = MinecartRules::CircuitPoint(m_.cart, kStartAngle);
    cartPosition_ = {first.x, first.z};
    // The derivative of (cos, sin), a unit vector: FollowHeight looks ahead along it before the
    // cart has first moved.
    heading_ = {-std::sin(kStartAngle), std::cos(kStartAngle)};
    cartState_.angle = kStartAngle;
    bucketBelow_ = m_.bucketSpacing / 2;
}

std::optional<FastForwardWorld::Rates> FastForwardWorld::RatesSince(std::size_t since,
                                                                    long long leastFrames) const {
    if (crew_.empty()) return std::nullopt;
    Rates rates;
    for (std::size_t i = 0; i < crew_.size(); ++i) {
        // Only the last kWatched windows have a slot, so `since` must be one of them; an older
        // one's slot has been cleared for a newer window.
        const Break& first = firstBreak_[since % kWatched][i];
        const Break& last = lastBreak_[i];
        // One miner without a long enough span voids the rates of the whole crew, and Run then
        // scales the last window's counts instead.
        if (first.frame < 0 || last.frame - first.frame < leastFrames) return std::nullopt;
        const auto frames = static_cast<double>(last.frame - first.frame);
        const double hits = static_cast<double>(last.hits - first.hits) / frames;
        rates.hits += hits;
        rates.cells += static_cast<double>(last.cells - first.cells) / frames;
        rates.pieces += hits * static_cast<double>(crew_[i].piecesPerHit);
        rates.income += hits * static_cast<double>(crew_[i].incomePerHit);
    }
    return rates;
}

FastForward::Mine FastForwardWorld::EndState() const {
    FastForward::Mine end = mine_;
    // Flying pieces are put on the spot they were thrown to even if it is full; CountStartLying
    // spreads them when the next run starts.
    for (const Flight& f : flights_)
        ++end.loose[static_cast<std::size_t>(f.spot)][static_cast<std::size_t>(f.kind)];
    // Take puts a piece in cart_ at once, so those still flying to the cart are already included.
    end.stack.insert(end.stack.end(), cart_.begin(), cart_.end());
    // Those still inside cells lie on the floor, about its cells in turn.
    end.inCells.clear();
    for (std::size_t i = nextInCell_; i < mine_.inCells.size(); ++i)
        ++end.loose[(i % MineModel::kFloorCells) * MineModel::kSpotsPerCell]
                   [static_cast<std::size_t>(mine_.inCells[i])];
    // LoadTop has taken this piece off the stack, so while the loop stands still it goes back on
    // top, or it would be lost.
    if (loopState_.isStatic) end.stack.push_back(loadKind_);
    return end;
}

const std::int16_t* FastForwardWorld::NearestFirst(std::size_t from) {
    std::int16_t* row = byDistance_.data() + from * MineModel::kSpots;
    if (rowReady_[from]) return row;
    std::array<float, MineModel::kSpots> distance{};
    for (std::size_t to = 0; to < MineModel::kSpots; ++to) {
        distance[to] = Distance(m_.spots[from], m_.spots[to]);
        row[to] = static_cast<std::int16_t>(to);
    }
    // The indices start in ascending order and the sort is stable, so ties resolve the same way in
    // every run.
    std::stable_sort(row, row + MineModel::kSpots, [&](std::int16_t a, std::int16_t b) {
        return distance[static_cast<std::size_t>(a)] < distance[static_cast<std::size_t>(b)];
    });
    rowReady_[from] = true;
    return row;
}

void FastForwardWorld::Drive(Point target, float step) {
    const Point from = cartPosition_;
    cartPosition_ = MoveTowards(cartPosition_, target, step);
    const float moved = Distance(from, cartPosition_);
    // A cart that did not move keeps its last heading, which also avoids dividing by zero.
    if (moved > 0) heading_ = {(cartPosition_.x - from.x) / moved, (cartPosition_.z - from.z) / moved};
}

void FastForwardWorld::PickUp() {
    if (lying_ == 0) return;
    // Pieces on a standing cell lie at the floor's height, those on a broken one in its hole.
    const float onStanding = MapReach(cartHeight_);
    // The deeper the piece, the shorter the reach on the map: with a reach of 5, a height of 3
    // leaves 4, and a layer of 1 more leaves 3.
    const float inHole = MapReach(cartHeight_ + m_.layerHeight);
    inReach_.clear();
    // Each round clears the lowest set bit, so a mask of 10100 visits cell 2, then cell 4.
    for (std::uint32_t cells = lyingCells_; cells != 0; cells &= cells - 1) {
        const int cell = std::countr_zero(cells);
        // MapReach never gives more than m_.reach, so this coarse test can drop a whole cell
        // without losing a spot in reach.
        if (!InReach(cellInReach_[static_cast<std::size_t>(cell)], m_.cells[static_cast<std::size_t>(cell)],
                     m_.reach + spotReach_))
            continue;
        const bool standing = mine_.floorLeft[static_cast<std::size_t>(cell)];
        for (int s = 0; s < MineModel::kSpotsPerCell; ++s) {
            const auto spot = static_cast<std::size_t>(cell * MineModel::kSpotsPerCell + s);
            if (Held(spot) == 0) continue;
            if (InReach(spotInReach_[spot], m_.spots[spot], standing ? onStanding : inHole))
                inReach_.push_back(static_cast<std::int16_t>(spot));
        }
    }
    // Rounds end when one takes nothing. If spot A holds two of kind 0 and one of kind 1, and B
    // one of kind 0, the order is A0, A1, B0, A0.
    for (bool took = true; took && !inReach_.empty();) {
        took = false;
        for (const std::int16_t spot : inReach_) {
            auto& bin = mine_.loose[static_cast<std::size_t>(spot)];
            for (int kind = 0; kind < MineModel::kPieceKinds; ++kind) {
                if (bin[static_cast<std::size_t>(kind)] == 0) continue;
                const MinecartRules::Offered offered =
                    MinecartRules::Offer(cartState_, m_.cart, SizeOf(kind));
                if (offered == MinecartRules::Offered::Full) return;
                // Another kind may still fit, so only this one is passed over.
                if (offered == MinecartRules::Offered::TooBig) continue;
                Take(spot, kind);
                took = true;
            }
        }
    }
}

void FastForwardWorld::MoveLoop(float dt) {
    if (ConveyorRules::TakesLoad(mine_.stack.empty(), bucketFill_, m_.conveyor.capacity, bucketBelow_)) {
        // The loop does not advance in the frame it starts loading.
        ConveyorRules::StartLoading(loopState_, *this);
        return;
    }
    bucketBelow_ -= m_.bucketSpeed * dt;
    if (bucketBelow_ < -ConveyorTuning::kLoadingWindow) {
        // Adding the spacing keeps the overshoot: with a spacing of 2 and a window of 0.25, -0.3
        // becomes 1.7 for the next, empty bucket.
        bucketBelow_ += m_.bucketSpacing;
        bucketFill_ = 0;
    }
}

void FastForwardWorld::CountStartLying() {
    byDistance_.resize(MineModel::kSpots * MineModel::kSpots);
    inReach_.reserve(MineModel::kSpots);
    // The restored pieces lie again as landed ones would: a full spot's roll on. Once every spot is
    // full (no spot takes more than it holds before then) the rest stay where they are, at once.
    const FastForward::Bins restored = mine_.loose;
    // Emptied first because Lay adds every piece again while building the lying counts;
    // registered_ already holds them from the constructor.
    mine_.loose = {};
    const std::int64_t covered = m_.piecesPerSpot * static_cast<std::int64_t>(MineModel::kSpots);
    for (std::size_t spot = 0; spot < restored.size(); ++spot) {
        for (int kind = 0; kind < MineModel::kPieceKinds; ++kind) {
            for (std::int64_t n = restored[spot][static_cast<std::size_t>(kind)]; n > 0; --n) {
                // From here Spill would search every spot in vain for each piece, so the remaining
                // n are laid in one go.
                if (lying_ >= covered) {
                    Lay(static_cast<int>(spot), kind, n);
                    break;
                }
                // One at a time, as each piece may fill the spot and send the next one elsewhere.
                Lay(Spill(static_cast<int>(spot)), kind, 1);
            }
        }
    }
    // A spot lies this far from its cell at most: cells farther than reach and this are out of reach.
    for (std::size_t spot = 0; spot < m_.spots.size(); ++spot) {
        const float d = Distance(m_.spots[spot], m_.cells[spot / MineModel::kSpotsPerCell]);
        spotReach_ = std::max(spotReach_, d);
    }
}
