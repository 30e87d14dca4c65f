/*
 * Turns game events into short visual responses: dust and chips at the rock, a ring at the tap,
 * coins flying to the money label and the look of a running boost. Awake hooks handlers onto four
 * event channels and records the label's resting size and colour; Update then polls the boost and
 * eases the label back to those values. OnMoney sets pulse_ and Update decays it, while both write
 * lastBalance_, which decides whether a new balance counts as a payment. Where a scene reference
 * is null, the effect that needs it is skipped.
 */
#include "scene/VisualFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/MoneyHandler.h"
#include "economy/TapHandler.h"
#include "engine/effects/EffectSprites.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "mine/MineCell.h"
#include "miners/CharacterPoser.h"
#include "miners/Miner.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"

namespace {
using engine::EffectSprites;
using engine::Vector3;

constexpr std::uint32_t kDisc = 0x25CF;
constexpr std::uint32_t kRing = 0x25CB;
constexpr std::uint32_t kSquare = 0x25A0;
constexpr float kPulseTime = 0.25f;
// Growth at full pulse, as a share of the resting size: a label of 50 swells towards 58.
constexpr float kPulseGrowth = 0.16f;
constexpr float kTrailInterval = 0.07f;
}  // namespace

void VisualFeedback::Awake() {
    hit_ = MineCell::OnHit.Subscribe([this](Vector3 cell) { OnHit(cell, false); });
    break_ = MineCell::OnBreak.Subscribe([this](Vector3 cell) { OnHit(cell, true); });
    tap_ = TapHandler::OnTap.Subscribe([this] { OnTap(); });
    money_ = MoneyHandler::OnMoneyAdd.Subscribe([this](std::int32_t balance) { OnMoney(balance); });
    // Resting values for the pulse, taken before it first changes the label. Update scales from
    // these and not from the current size, so repeated payments cannot make the label creep
    // upwards.
    if (moneyLabel != nullptr) {
        moneyFontSize_ = moneyLabel->fontSize;
        moneyColor_ = moneyLabel->color;
    }
    if (boostBadge != nullptr) boostBadge->SetActive(false);
    if (hint != nullptr) hint->SetActive(false);
}

void VisualFeedback::Start() {
    const bool fresh = LevelBalanceManager::HasInstance() && LevelBalanceManager::Instance().StartedFresh();
    // A tap that arrives before Start has already set tapped_, and the hint then stays hidden even
    // in a fresh game.
    if (hint != nullptr) hint->SetActive(fresh && !tapped_);
}

Vector3 VisualFeedback::StrikePoint(Vector3 cellTop) const {
    // Where the nearest miner's pickaxe meets the rock, if a miner is at this cell.
    if (!MinersController::HasInstance()) return cellTop;
    Vector3 best = cellTop;
    // Doubles as the cut-off: a pickaxe head 1.6 or more from the cell's top is ignored, and with
    // none nearer the dust rises from the top itself.
    float bestDistance = 1.6f;
    for (const auto& ref : MinersController::Instance().miners) {
        const Miner* miner = ref.get();
        const auto* poser = miner != nullptr ? miner->gameObject().GetComponent<CharacterPoser>() : nullptr;
        if (poser == nullptr || poser->parts.pickaxeHead == nullptr) continue;
        const Vector3 head = poser->parts.pickaxeHead->position();
        const float d = engine::Distance(head, cellTop);
        if (d < bestDistance) {
            bestDistance = d;
            best = head;
        }
    }
    return best;
}

void VisualFeedback::OnHit(Vector3 cell, bool broke) {
    if (sprites == nullptr) return;
    const Vector3 top{cell.x + 0, cell.y + cellHeight, cell.z};
    // A break bursts from inside the cell, at 0.6 of its height, and spreads wide; a plain hit
    // stays tight around the pickaxe.
    const Vector3 at = broke ? Vector3{cell.x, cell.y + cellHeight * 0.6f, cell.z} : StrikePoint(top);
    const int puffs = broke ? 7 : 3;
    const int bits = broke ? 8 : 3;
    const float spread = broke ? 0.6f : 0.25f;
    for (int i = 0; i < puffs; ++i) {
        auto& s = sprites->Spawn();
        s.glyph = kDisc;
        s.position = at + Vector3{random_.Range(-spread, spread), random_.Range(0.0f, 0.2f),
                                  random_.Range(-spread, spread)};
        s.velocity = {random_.Range(-0.3f, 0.3f), random_.Range(0.3f, 0.8f), random_.Range(-0.3f, 0.3f)};
        s.duration = random_.Range(0.45f, 0.7f) * (broke ? 1.4f : 1.0f);
        s.startSize = broke ? 30 : 20;
        s.endSize = broke ? 80 : 52;
        s.color = dust;
        s.fadeFrom = 0.2f;
    }
    for (int i = 0; i < bits; ++i) {
        auto& s = sprites->Spawn();
        s.glyph = kSquare;
        s.position = at;
        const float speed = broke ? 2.6f : 1.7f;
        s.velocity = {random_.Range(-speed, speed), random_.Range(1.2f, 2.8f), random_.Range(-speed, speed)};
        s.gravity = 9;
        s.duration = random_.Range(0.35f, 0.55f);
        s.startSize = random_.Range(12.0f, 20.0f);
        s.endSize = s.startSize * 0.7f;
        s.color = chips;
        s.fadeFrom = 0.6f;
    }
}

void VisualFeedback::OnTap() {
    tapped_ = true;
    if (hint != nullptr) hint->SetActive(false);
    if (sprites == nullptr) return;
    const engine::ui::Canvas canvas = engine::ui::Canvas::Current();
    const engine::Vector2 at = canvas.ToCanvas(input().pointerPosition());
    auto& ring = sprites->Spawn();
    ring.space = EffectSprites::Space::Canvas;
    ring.glyph = kRing;
    ring.position = {at.x, at.y, 0};
    ring.duration = 0.4f;
    ring.startSize = 40;
    ring.endSize = 150;
    ring.color = {1, 0.95f, 0.7f, 0.9f};
    ring.fadeFrom = 0.1f;
    auto& dot = sprites->Spawn();
    dot.space = EffectSprites::Space::Canvas;
    dot.glyph = kDisc;
    dot.position = ring.position;
    dot.duration = 0.2f;
    dot.startSize = 34;
    dot.endSize = 10;
    dot.color = {1, 0.85f, 0.35f, 0.8f};
    dot.fadeFrom = 0;
}

void VisualFeedback::OnMoney(std::int32_t balance) {
    // The first balance heard without an earlier one to compare is only recorded, so loading a
    // saved sum does not look like income.
    const bool paid = knowsBalance_ && balance > lastBalance_;
    lastBalance_ = balance;
    knowsBalance_ = true;
    if (!paid) return;
    // Set ahead of the checks below, so the label pulses for each payment even when coinInterval
    // or the camera holds the coin back.
    pulse_ = 1;
    const double now = time().time();
    if (sprites == nullptr || payPoint == nullptr || moneyLabel == nullptr || now - lastCoin_ < coinInterval)
        return;
    const engine::Camera* camera = engine::Camera::main(scene());
    const engine::ui::Canvas canvas = engine::ui::Canvas::Current();
    const auto counter = moneyLabel->CanvasRect(canvas);
    if (camera == nullptr || !counter) return;
    const Vector3 from = camera->WorldToScreenPoint(payPoint->position());
    // A pay point behind the camera or nearer than its near plane has no usable screen position.
    if (from.z < camera->nearClipPlane) return;
    // The interval restarts only when a coin is really sent; a payment dropped by the checks above
    // does not delay the next coin.
    lastCoin_ = now;
    const engine::Vector2 start = canvas.ToCanvas({from.x, from.y});
    auto& coin = sprites->Spawn();
    coin.space = EffectSprites::Space::Canvas;
    coin.glyph = kDisc;
    coin.position = {start.x, start.y, 0};
    coin.toTarget = true;
    coin.target = {counter->center().x + random_.Range(-30.0f, 30.0f), counter->center().y, 0};
    coin.duration = 0.55f;
    coin.startSize = 22;
    coin.endSize = 30;
    coin.color = {1.0f, 0.82f, 0.25f, 0.95f};
    coin.fadeFrom = 0.85f;
}

// Finds the body material of the first miner that has one and keeps it, with its untinted colour,
// for later calls. Until one is found, each boosted frame searches again. Only this one material
// is tinted, so other miners glow only if they share it.
engine::Material* VisualFeedback::ShirtMaterial() {
    if (shirt_ != nullptr || !MinersController::HasInstance()) return shirt_;
    for (const auto& ref : MinersController::Instance().miners) {
        const Miner* miner = ref.get();
        const auto* poser = miner != nullptr ? miner->gameObject().GetComponent<CharacterPoser>() : nullptr;
        if (poser == nullptr || poser->parts.body == nullptr) continue;
        const auto* body = poser->parts.body->gameObject().GetComponent<engine::MeshRenderer>();
        if (body == nullptr || body->material() == nullptr) continue;
        shirt_ = body->material().get();
        // Must be read before ShowBoost first tints the material, as it is both the base of the
        // glow and the colour put back afterwards.
        shirtColor_ = shirt_->color;
        break;
    }
    return shirt_;
}

void VisualFeedback::ShowBoost() {
    const bool boosted = tap != nullptr && tap->IsBoost();
    if (boosted != boosted_) {
        boosted_ = boosted;
        if (boostBadge != nullptr) boostBadge->SetActive(boosted);
        // Uses shirt_ directly: if no material was ever found, none was tinted and there is
        // nothing to restore.
        if (!boosted && shirt_ != nullptr) shirt_->color = shirtColor_;
        // No real count is negative, so the countdown text is rewritten on the first frame of the
        // next boost.
        shownTenths_ = -1;
    }
    if (!boosted) return;
    const float left = std::max(tap->time, 0.0f);
    // Capped at 1 so that the bar never outgrows its full width, and 0 when timeBetweenTaps is not
    // positive, which avoids dividing by zero. With 0.5 s left of 2 s, the bar is a quarter of
    // boostFillWidth.
    const float share = tap->timeBetweenTaps > 0 ? std::min(left / tap->timeBetweenTaps, 1.0f) : 0;
    if (boostFill != nullptr) {
        boostFill->rect.size.x = boostFillWidth * share;
        // Moves with half the width, so a bar centred on its position keeps its left end still and
        // shrinks from the right.
        boostFill->rect.position.x = boostFill->rect.size.x * 0.5f;
    }
    // Rounded up, so 0.0 shows only when no time is left: 1.23 s gives 13 and reads 1.3s. The text
    // is rebuilt only when this number changes, not on each frame.
    const int tenths = static_cast<int>(std::ceil(left * 10));
    if (boostText != nullptr && tenths != shownTenths_) {
        shownTenths_ = tenths;
        char line[32];
        std::snprintf(line, sizeof line, "\u26A1 FASTER  %d.%ds", tenths / 10, tenths % 10);
        boostText->SetText(line);
    }
    // Shirts glow warm and pulse; faint streaks trail behind the working miners.
    if (engine::Material* shirt = ShirtMaterial()) {
        // Swings between 0.30 and 0.80 of the way to boostTint, a little over twice a second, so
        // the shirt never reaches either pure colour during a boost.
        const float glow = 0.55f + 0.25f * std::sin(time().time() * 14.0f);
        shirt->color = {shirtColor_.r + (boostTint.r - shirtColor_.r) * glow,
                        shirtColor_.g + (boostTint.g - shirtColor_.g) * glow,
                        shirtColor_.b + (boostTint.b - shirtColor_.b) * glow, shirtColor_.a};
    }
    trailClock_ += time().deltaTime();
    if (sprites == nullptr || trailClock_ < kTrailInterval || !MinersController::HasInstance()) return;
    // Cleared rather than reduced by the interval: after a long frame each miner still gets one
    // streak, not a burst to catch up.
    trailClock_ = 0;
    for (const auto& ref : MinersController::Instance().miners) {
        const Miner* miner = ref.get();
        if (miner == nullptr) continue;
        auto& s = sprites->Spawn();
        s.glyph = kDisc;
        s.position =
            miner->transform().position() +
            Vector3{random_.Range(-0.15f, 0.15f), random_.Range(0.5f, 1.3f), random_.Range(-0.15f, 0.15f)};
        s.duration = 0.35f;
        s.startSize = 22;
        s.endSize = 6;
        s.color = {1.0f, 0.8f, 0.3f, 0.6f};
        s.fadeFrom = 0;
    }
}

void VisualFeedback::Update() {
    // Spending lowers the balance without a word on the channel: the next payment is measured from here.
    if (MoneyHandler::HasInstance()) {
        // With 100 in hand, spending 60 leaves 40; a later payment of 5 brings 45, which counts as
        // a rise only because 40 was recorded here.
        lastBalance_ = MoneyHandler::Instance().currentMoney;
        knowsBalance_ = true;
    }
    ShowBoost();
    // The frame in which pulse_ reaches 0 still runs this block and so writes the exact resting
    // size and colour. The size test also brings the label back if its font size was changed
    // elsewhere.
    if (moneyLabel != nullptr && (pulse_ > 0 || moneyLabel->fontSize != moneyFontSize_)) {
        pulse_ = std::max(pulse_ - time().deltaTime() / kPulseTime, 0.0f);
        moneyLabel->fontSize = moneyFontSize_ * (1 + kPulseGrowth * pulse_);
        // Towards gold while it pulses.
        moneyLabel->color = {moneyColor_.r, moneyColor_.g * (1 - 0.1f * pulse_),
                             moneyColor_.b * (1 - 0.55f * pulse_), moneyColor_.a};
    }
    if (hint != nullptr && hintText != nullptr && hint->activeSelf()) {
        // Breathes between 0.4 and 1.0 opacity, about once every 1.6 s, so the hint never fades
        // out completely.
        hintText->color.a = 0.7f + 0.3f * std::sin(time().time() * 4.0f);
    }
}
