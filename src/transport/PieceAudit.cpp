/*
 * Audits the resource pieces by comparing each piece's own state with the lists that hold it, and
 * each check with the one before. Gather counts list entries per piece, Classify tests those
 * counts against the piece's place, and Advance judges the step from the last known place and
 * updates the running totals. Check runs these in that order, then looks for vanished pieces, slot
 * errors and stranded pieces, and last compares the totals with the wallet and the conveyor. The
 * constructor must see the scene first, because money and payments are measured from the figures
 * it stores.
 */
#include "transport/PieceAudit.h"

#include <cmath>
#include <iterator>

#include "core/Utilities.h"
#include "economy/CurrentMine.h"
#include "economy/MoneyHandler.h"
#include "mine/LevelManager.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "transport/Conveyor.h"
#include "transport/ConveyorBucket.h"
#include "transport/Minecart.h"

namespace {
using Place = PieceAudit::Place;

// The lists that hold a piece in each place: the registry, a cart, the stack, a bucket.
struct Holders {
    bool registry, cart, stack, bucket;
};

// A piece flying to the cart is in two lists at once: the cart lists it at pick-up, while the
// registry lets go of it only when the flight arrives or the piece is thrown on.
Holders HoldersOf(Place place) {
    switch (place) {
        case Place::Flying:
        case Place::Lying:
            return {true, false, false, false};
        case Place::ToCart:
            return {true, true, false, false};
        case Place::InCart:
        case Place::ToStack:
            return {false, true, false, false};
        case Place::Stacked:
            return {false, false, true, false};
        case Place::ToBucket:
        case Place::InBucket:
            return {false, false, false, true};
        // Pooled expects no list at all, so a listed piece that calls itself Pooled fails in
        // Classify.
        case Place::Pooled:
            break;
    }
    return {false, false, false, false};
}

// Well under the 0.2 between slots, well over what a world position read back from a save is off by.
constexpr float kOnSlot = 1e-3f;

std::string Describe(const Resource& piece) {
    const engine::Vector3 p = piece.transform().position();
    return PoolTagName(piece.poolTag) + " piece at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
           ", " + std::to_string(p.z) + ")";
}
}  // namespace

// Pieces already on the road get their places without going through Advance, so the totals start
// at zero. A fault found here is kept as "check 0" and makes the first Check return false.
PieceAudit::PieceAudit(engine::Scene& scene) : scene_(&scene) {
    startMoney_ = MoneyHandler::CurrentMoney();
    startWithheld_ = MoneyHandler::Instance().withheldAtCap;
    startPaidCount_ = Conveyor::Instance().paidCount;
    Gather();
    for (const auto& [piece, m] : members_) {
        Place place = Place::Pooled;
        if (!Classify(*piece, m, place)) return;
        places_[piece] = place;
    }
}

// Counts entries instead of setting flags, so a piece listed twice in one list shows as 2 where
// Classify expects 1.
void PieceAudit::Gather() {
    members_.clear();
    for (const Resource* piece : MineResourcesHandler::Instance().resources) ++members_[piece].registry;
    for (const Minecart* cart : scene_->ActiveComponents<Minecart>()) {
        for (const Resource* piece : cart->resources) {
            Membership& m = members_[piece];
            ++m.cart;
            // The state is tested too because LandThrown leaves currentResource pointing at the
            // piece it has just stacked.
            if (cart->currentState == TrolleyState::UNLOAD && cart->currentResource == piece)
                m.unloading = true;
        }
    }
    const Conveyor& conveyor = Conveyor::Instance();
    for (const Resource* piece : conveyor.droppedResources) ++members_[piece].stack;
    for (const ConveyorBucket* bucket : conveyor.buckets) {
        for (const Resource* piece : bucket->resources) ++members_[piece].bucket;
    }
    // Looked up with find, not operator[], so that a load found in no list does not become a
    // member with all counts zero.
    if (conveyor.isStatic && !conveyor.isPlayed && conveyor.loadResource != nullptr) {
        auto it = members_.find(conveyor.loadResource);
        if (it != members_.end()) it->second.unpaidFlight = true;
    }
}

// Keeps the first message only, and returns false so that a caller can report and leave in one
// statement.
bool PieceAudit::Fail(std::string message) {
    if (failure_.empty()) failure_ = "check " + std::to_string(checks_) + ": " + std::move(message);
    return false;
}

// Writes `place` only on success; on a fault the caller's value stays as it was.
bool PieceAudit::Classify(const Resource& piece, const Membership& m, Place& place) {
    if (!piece.IsActiveAndEnabled()) return Fail(Describe(piece) + " is listed while back in its pool");
    const Place own = piece.place();
    const Holders h = HoldersOf(own);
    if (m.registry != int{h.registry} || m.cart != int{h.cart} || m.stack != int{h.stack} ||
        m.bucket != int{h.bucket}) {
        return Fail(Describe(piece) + " is " + PiecePlaceName(own) + " but listed in the registry " +
                    std::to_string(m.registry) + ", a cart " + std::to_string(m.cart) + ", the stack " +
                    std::to_string(m.stack) + ", a bucket " + std::to_string(m.bucket) + " times");
    }
    // Tested both ways: the piece being unloaded must be ToStack, and a ToStack piece must be the
    // one its cart is unloading.
    if (m.unloading != (own == Place::ToStack)) {
        return Fail(Describe(piece) + " is " + PiecePlaceName(own) + (m.unloading ? " but" : " but not") +
                    " the piece its cart is unloading");
    }
    if (m.unpaidFlight != (own == Place::ToBucket)) {
        return Fail(Describe(piece) + " is " + PiecePlaceName(own) + (m.unpaidFlight ? " but" : " but not") +
                    " the conveyor's unpaid load");
    }
    if ((piece.isWaiting || piece.isRestoring) && own != Place::Lying) {
        return Fail(Describe(piece) + " is " + PiecePlaceName(own) +
                    " but waits out of physics as only a loose one does");
    }
    place = own;
    return true;
}

// Relies on the enum's values rising along the road. Checks may be far apart, so places can be
// skipped: a piece seen Lying and then Stacked adds one to both collected_ and stacked_.
bool PieceAudit::Advance(const Resource& piece, Place from, Place to) {
    if (from == to) return true;
    // A bucket emptied and a cell throwing in the same frame can hand the same object on at once.
    const bool thrown = (from == Place::Pooled || from == Place::InBucket) && to == Place::Flying;
    const bool cleared = from == Place::InBucket && to == Place::Pooled;
    if (from == Place::Pooled && !thrown)
        return Fail(Describe(piece) + " left its pool " + PiecePlaceName(to));
    if (to == Place::Pooled && !cleared)
        return Fail("a piece went back to its pool from " + std::string(PiecePlaceName(from)));
    // A rethrow from a bucket also compares as a step back, so the lawful cases are exempted
    // first.
    if (!thrown && !cleared && to < from) {
        return Fail(Describe(piece) + " went back from " + PiecePlaceName(from) + " to " +
                    PiecePlaceName(to));
    }
    auto passes = [&](Place mark) { return from < mark && to >= mark && to != Place::Pooled; };
    if (thrown) ++thrown_;
    // This emptying is counted here because the piece is listed again by now, and the search for
    // vanished pieces in Check would miss it.
    if (from == Place::InBucket && thrown) ++returned_;
    if (passes(Place::ToCart)) ++collected_;
    if (passes(Place::Stacked)) ++stacked_;
    if (passes(Place::InBucket)) {
        ++paid_;
        // With an income value of 2.5, a piece of size 3 is worth 7.5 and adds 7; two of them add
        // 14, not 15. The rate is read when the check notices the payment.
        const double value =
            std::floor(static_cast<double>(CurrentMine::IncomeValue() * static_cast<float>(piece.size)));
        expectedIncome_ += static_cast<long long>(value);
    }
    return true;
}

bool PieceAudit::Check() {
    if (!failure_.empty()) return false;
    ++checks_;
    Gather();
    // Catches the opposite of a wrong listing: an active piece that no list holds, which the loop
    // over members_ would never visit.
    for (const Resource* piece : scene_->ActiveComponents<Resource>()) {
        if (members_.find(piece) == members_.end()) {
            return Fail(Describe(*piece) + " is out of its pool but nowhere on the road");
        }
    }
    for (const auto& [piece, m] : members_) {
        Place place = Place::Pooled;
        if (!Classify(*piece, m, place)) return false;
        // A piece new to the map starts at the enum's zero value, which is taken to be Pooled, so
        // that its first appearance counts as a throw.
        Place& known = places_[piece];
        if (!Advance(*piece, known, place)) return false;
        known = place;
    }
    // Pieces seen before and in no list now are back in their pools (not dereferenced: a full pool frees
    // what it is given back).
    for (auto& [piece, place] : places_) {
        // Advance needs a live piece, so the step from bucket to pool is made here by pointer
        // alone. Marking it Pooled lets the same address be thrown again later.
        if (place == Place::Pooled || members_.find(piece) != members_.end()) continue;
        if (place != Place::InBucket) {
            return Fail(std::string("a piece ") + PiecePlaceName(place) + " vanished without being paid for");
        }
        place = Place::Pooled;
        ++returned_;
    }
    if (!CheckStack()) return false;
    if (!CheckHeights()) return false;
    // Spending and withheld income are added back. A wallet going from 100 to 90 with 30 spent and
    // 5 withheld gives 90 - 100 + 30 + 5 = 25 earned.
    const long long income =
        static_cast<long long>(MoneyHandler::CurrentMoney()) - startMoney_ + spent_ + withheld();
    if (income != expectedIncome_) {
        return Fail("the wallet gained " + std::to_string(income) + " (" + std::to_string(withheld()) +
                    " of it withheld at the cap) but the paid pieces are worth " +
                    std::to_string(expectedIncome_));
    }
    // A cross-check on the number of payments, which equal sums of money alone would not prove.
    const long long paidByConveyor = Conveyor::Instance().paidCount - startPaidCount_;
    if (paidByConveyor != paid_) {
        return Fail("the conveyor paid " + std::to_string(paidByConveyor) + " pieces but " +
                    std::to_string(paid_) + " reached a bucket paid");
    }
    return true;
}

bool PieceAudit::CheckStack() {
    const Conveyor& conveyor = Conveyor::Instance();
    const std::vector<Resource*>& stack = conveyor.droppedResources;
    // Slots are distinct: every piece on its own means no two on one, so only a fault needs the search.
    for (std::size_t n = 0; n < stack.size(); ++n) {
        const engine::Vector3 at = stack[n]->transform().localPosition();
        const engine::Vector3 slot = conveyor.StackSlot(static_cast<int>(n));
        // Squared lengths are compared, which spares a square root for each piece.
        if ((at - slot).SqrMagnitude() <= kOnSlot * kOnSlot) continue;
        // The piece has already failed here; the search only decides whether the message names a
        // shared slot or a distance.
        for (std::size_t other = 0; other < stack.size(); ++other) {
            const engine::Vector3 taken = stack[other]->transform().localPosition();
            if (other != n && (taken - at).SqrMagnitude() <= kOnSlot * kOnSlot) {
                return Fail(Describe(*stack[n]) + ", the stack's piece " + std::to_string(n) +
                            ", shares a slot with its piece " + std::to_string(other));
            }
        }
        return Fail(Describe(*stack[n]) + ", the stack's piece " + std::to_string(n) + ", lies " +
                    std::to_string((at - slot).Magnitude()) + " off its slot");
    }
    return true;
}

// Above the height where the mine puts a lying piece back as stranded (a piece a layer up, on a cell of the
// last floor still standing, comes down when that cell breaks), waiting out of physics or not.
bool PieceAudit::CheckHeights() {
    const double now = scene_->time().time();
    const float highest =
        LevelManager::CurrentY() + MineResourcesHandler::kStrandedLayers * Utilities::HexOffsetY();
    // Timers of pieces no longer loose go first. Membership is tested before the piece is read,
    // since a key missing from the lists may point to a freed object.
    for (auto it = strandedSince_.begin(); it != strandedSince_.end();) {
        const auto member = members_.find(it->first);
        const bool stillLoose = member != members_.end() && it->first->place() == Place::Lying;
        it = stillLoose ? std::next(it) : strandedSince_.erase(it);
    }
    for (const Resource* piece : MineResourcesHandler::Instance().resources) {
        if (piece->place() != Place::Lying) continue;
        const float y = piece->transform().position().y;
        // Coming back down clears the timer, so separate spells above the limit are not added
        // together.
        if (y <= highest) {
            strandedSince_.erase(piece);
            continue;
        }
        // try_emplace keeps an existing time, so `since` stays at the first sighting. Found at
        // 12.0 s, a piece still passes at 17.0 s and fails at 17.5 s.
        const double since = strandedSince_.try_emplace(piece, now).first->second;
        if (now - since > kStrandedSeconds) {
            return Fail(Describe(*piece) + (piece->isWaiting ? ", waiting out of physics," : "") +
                        " has been " + std::to_string(y - LevelManager::CurrentY()) +
                        " above the floor for " + std::to_string(now - since) +
                        " s, out of the minecart's reach");
        }
    }
    return true;
}

long long PieceAudit::withheld() const {
    return MoneyHandler::Instance().withheldAtCap - startWithheld_;
}

// Walks every piece ever recorded, as entries in places_ are re-marked but never erased.
long long PieceAudit::CountIn(Place place) const {
    long long count = 0;
    for (const auto& entry : places_) count += entry.second == place ? 1 : 0;
    return count;
}
