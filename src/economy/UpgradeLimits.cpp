/*
 * Derives how far a crew and the upgrade levels can go from one number, the hire limit, and checks
 * or mends records against it. The largest crew follows from the hire limit, and the top level of
 * hiring and merging follows from that crew. The two checks return text for the first mismatch
 * they meet and an empty string otherwise; only the mending step writes to a record. The sums are
 * done in 64 bits and clamped at the end, so a huge hire limit cannot wrap them.
 */
#include "economy/UpgradeLimits.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Negative values become 0 and values past the 32-bit maximum become that maximum, so the cast
// never changes the number.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kInt32Max));
}
}  // namespace

UpgradeLimits UpgradeLimits::Current() {
    UpgradeLimits limits;
    if (BalanceInspector::HasInstance()) limits.maxMinersCount = BalanceInspector::Instance().maxMinersCount;
    return limits;
}

std::int32_t UpgradeLimits::LargestCrew() const {
    // Widened before the addition: adding 1 to the largest 32-bit limit would overflow.
    return Clamp32(static_cast<std::int64_t>(maxMinersCount) + 1);
}

std::int32_t UpgradeLimits::TopLevel(UpgradeButtonType type) const {
    switch (type) {
        // Levels start at 1, so the top is one more than the possible joins. With a hire limit of
        // 10 the largest crew is 11, which holds 11 * 32 = 352, and the top level is 353.
        case UpgradeButtonType::ADDMINER:
        case UpgradeButtonType::MERGE:
            // Every miner who joins adds 1 to the crew's sum of 2^level and a merge keeps that sum, so no
            // more miners ever join (and no more merges happen) than the largest crew at the top level holds.
            return Clamp32(1 + (static_cast<std::int64_t>(LargestCrew()) << kTopMinerLevel));
        case UpgradeButtonType::MINECART:
        case UpgradeButtonType::CONVEYOR:
        case UpgradeButtonType::INCOME:
            return kTopTableLevel;
    }
    // Reached only by a value outside the enumeration.
    return kTopTableLevel;
}

std::int32_t UpgradeLimits::CountFor(const std::vector<MinerData>& miners) const {
    if (miners.empty()) return 1;
    return Clamp32(std::min<std::int64_t>(static_cast<std::int64_t>(miners.size()), maxMinersCount));
}

std::string UpgradeLimits::Problem(const LevelData& r) const {
    struct Level {
        const char* name;
        std::int32_t value;
        UpgradeButtonType type;
    };
    const Level levels[] = {{"addMinerLevel", r.addMinerLevel, UpgradeButtonType::ADDMINER},
                            {"trolleyLevel", r.trolleyLevel, UpgradeButtonType::MINECART},
                            {"conveyorLevel", r.conveyorLevel, UpgradeButtonType::CONVEYOR},
                            {"mergeLevel", r.mergeLevel, UpgradeButtonType::MERGE},
                            {"incomeLevel", r.incomeLevel, UpgradeButtonType::INCOME}};
    for (const Level& level : levels) {
        const std::int32_t top = TopLevel(level.type);
        if (level.value < 1 || level.value > top) {
            return std::string(level.name) + " " + std::to_string(level.value) + " is not 1 to " +
                   std::to_string(top);
        }
    }
    // Measured against the largest crew, not the hire limit: a crew one past the limit is still
    // valid, although its count stays at the limit.
    if (static_cast<std::int64_t>(r.miners.size()) > LargestCrew()) {
        return std::to_string(r.miners.size()) + " miners, more than the " + std::to_string(LargestCrew()) +
               " a crew can be";
    }
    return {};
}

std::string UpgradeLimits::CountProblem(const LevelData& r) const {
    const std::int32_t count = CountFor(r.miners);
    if (r.minersCount != count) {
        return "minersCount " + std::to_string(r.minersCount) + " for " + std::to_string(r.miners.size()) +
               " miners, not " + std::to_string(count);
    }
    return {};
}

bool UpgradeLimits::MendCount(LevelData& r) const {
    // An oversized crew keeps its count, and the false result does not tell this case from a count
    // that was already right.
    if (static_cast<std::int64_t>(r.miners.size()) > LargestCrew()) return false;
    const std::int32_t count = CountFor(r.miners);
    if (r.minersCount == count) return false;
    r.minersCount = count;
    return true;
}
