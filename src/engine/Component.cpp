/*
 * Forwards a component's calls through its object to the scene, which supplies the clock, input,
 * routines and delayed calls. The object pointer starts null, so these calls need a component
 * already attached to an object and cannot be used in a constructor.
 */
#include "engine/Component.h"

#include "engine/DelayedCalls.h"
#include "engine/GameObject.h"
#include "engine/RoutineRunner.h"
#include "engine/Scene.h"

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
    // Stored first, so the scene refreshes with the new flag in place.
    enabled_ = enabled;
    scene().RefreshEnabled(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    scene().routines().Start(*this, std::move(routine), scene().time().time(), scene().inFrame());
}

void Component::StopAllRoutines() {
    scene().routines().StopAll(*this);
}

void Component::Invoke(std::string_view name, float delaySeconds, std::function<void()> call) {
    // The delay becomes a due time on the scene's clock: 2 seconds asked for at 10 is due at 12.
    scene().delayedCalls().Schedule(*this, name, scene().time().time() + delaySeconds, std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
    scene().delayedCalls().Cancel(*this, name);
}

bool Component::IsInvoking(std::string_view name) const {
    return scene().delayedCalls().IsScheduled(*this, name);
}

}  // namespace engine
