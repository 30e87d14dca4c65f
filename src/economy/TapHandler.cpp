#include "economy/TapHandler.h"

#include "engine/platform/Input.h"
#include "engine/time/Time.h"

bool TapHandler::CheckTap() const {
    return input().GetPointerUp();
}

void TapHandler::Update() {
    if (CheckTap()) {
        time = timeBetweenTaps;
        if (OnTap.listenerCount() > 0) OnTap.Raise();
    }
    // Also in the frame of the tap: the boost lasts timeBetweenTaps less that frame.
    time -= engine::Component::time().deltaTime();
}
