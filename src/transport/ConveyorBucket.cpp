#include "transport/ConveyorBucket.h"

#include "core/VectorExtension.h"
#include "engine/base/Random.h"
#include "mine/Resource.h"
#include "transport/ModelTiers.h"

namespace {
// Four pieces to a row, two rows to a layer, 0.2 apart on every axis.
constexpr int kRow = 4;
constexpr int kRows = 2;
constexpr float kStep = 0.2f;
constexpr float kDrift = 1.5f;
}  // namespace

void ConveyorBucket::SetCapacity(int value) {
    capacity = value;
    if (value <= 0) return;
    // Every piece is at least one unit of load: a full bucket holds at most `value` of them.
    const auto room = static_cast<std::size_t>(value);
    resources.reserve(room);
    transform().ReserveChildren(room > resources.size() ? room - resources.size() : 0);
}

void ConveyorBucket::LoadResource(Resource* item) {
    currentSize += item->size;
    item->transform().SetParent(&transform(), true);
    resources.push_back(item);
}

engine::Vector3 ConveyorBucket::GetStackPosition() const {
    return VectorExtension::GetStackPosition(startStackPosition->localPosition(),
                                             static_cast<int>(resources.size()) - 1, kRow, kRows, kStep,
                                             kStep, kStep);
}

void ConveyorBucket::ClearBucket() {
    for (Resource* piece : resources) {
        // Out from under the bucket first: pooled pieces left there would grow its list of children.
        piece->transform().SetParent(nullptr, true);
        piece->Empty();
    }
    currentSize = 0;
    resources.clear();
}

void ConveyorBucket::PlayFeedback(float value) {
    engine::FloatingText& effect = addResourceFeedback->floatingText;
    effect.direction.x = random().Range(-kDrift, kDrift);
    effect.SetText(WriteIncome(text_, value));
    effect.value = value;  // what a merged play adds to a rising sum
    addResourceFeedback->PlayFeedbacks();
}

void ConveyorBucket::UpgradeModel(int level) {
    ShowModelTier(models, level);
}
