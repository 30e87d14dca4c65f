/*
 * Turns a pointer release inside an interactable button's rectangle into calls to its click
 * listeners.
 */
#include "engine/ui/Button.h"

#include "engine/platform/Input.h"

namespace engine::ui {

void ClickEvent::Invoke() const {
    // A listener may add more: those wait for the next press.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) listeners_[i]();
}

bool Button::HitTest(Vector2 screenPosition, const Canvas& canvas) const {
    const auto r = ScreenRect(canvas);
    // A button without a screen rectangle, such as a world-placed one when there is no main
    // camera, is never hit.
    return r && r->Contains(screenPosition);
}

bool Button::Press() {
    if (!interactable) return false;
    onClick.Invoke();
    return true;
}

void Button::Update() {
    if (!input().GetPointerUp()) return;
    if (interactable && HitTest(input().pointerPosition(), Canvas::Current())) Press();
}

}  // namespace engine::ui
