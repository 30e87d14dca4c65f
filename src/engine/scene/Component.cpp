/*
 * Passes a component's requests on to the scene that owns its object: enabling to the activation
 * path, routines and delayed calls to their runners, sleeping and waking to the updater lists. The
 * scene is reached through gameObject_, so these calls need an attached component; only
 * SleepUpdates and WakeUpdates check for that themselves.
 */
#include "engine/scene/Component.h"

#include "engine/base/Log.h"
#include "engine/scene/Activation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/DelayedCalls.h"
#include "engine/time/RoutineRunner.h"

namespace engine {

Transform& Component::transform() const {
    return gameObject_->transform();
}
Scene& Component::scene() const {
    return gameObject_->scene();
}
const Time& Component::time() const {
    return scene().time();
}
const Input& Component::input() const {
    return scene().input();
}
Random& Component::random() const {
    return scene().random();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before Refresh, so the activation path sees the new value.
    enabled_ = enabled;
    scene().activation().Refresh(*this);
}

void Component::StartRoutine(Routine routine) {
    if (!gameObject_->activeInHierarchy()) {
        Log::Error("A routine cannot start on " + gameObject_->name() + ": the object is inactive.");
        return;
    }
    // Its first part runs now, as an engine step: nothing may be freed under it.
    Scene& own = scene();
    // A counter, not a flag: if the routine's first part starts another routine, the outer step
    // still counts when the inner one returns.
    ++own.callDepth_;
    own.routines().Start(*this, std::move(routine));
    --own.callDepth_;
}

void Component::StopAllRoutines() {
    scene().routines().StopAll(*this);
}

void Component::Invoke(std::string_view name, float delaySeconds, std::function<void()> call) {
    // Stored as a moment on the scene's clock: at time 10 a delay of 2.5 is due at 12.5.
    scene().delayedCalls().Schedule(*this, name, scene().time().time() + delaySeconds, std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
    scene().delayedCalls().Cancel(*this, name);
}

bool Component::IsInvoking(std::string_view name) const {
    return scene().delayedCalls().IsScheduled(*this, name);
}

// An override that calls this body clears updates_ too, and so counts as having no Update.
void Component::Update() {
    updates_ = false;
    scene().ForgetIdleUpdaters(*this, false);
}

void Component::LateUpdate() {
    lateUpdates_ = false;
    scene().ForgetIdleUpdaters(*this, true);
}

void Component::SleepUpdates() {
    if (!updates_) return;
    updates_ = false;
    if (gameObject_ != nullptr) scene().ForgetIdleUpdaters();
}

void Component::WakeUpdates() {
    if (updates_) return;
    updates_ = true;
    // While listed_ is still true, as when sleep and wake fall in one frame, the flag alone is
    // enough; another entry would list the component twice.
    if (gameObject_ != nullptr && !listed_) scene().WakeUpdater(*this);
}

}  // namespace engine
