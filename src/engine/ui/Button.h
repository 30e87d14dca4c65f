#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Listeners called in the order they were added.
class ClickEvent {
  public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void Invoke() const;

  private:
    std::vector<std::function<void()>> listeners_;
};

// Pressed when the pointer is released inside it, as touch buttons behave, while it is interactable.
// Its rectangle is its own layout; an image on the same object is what the player sees.
class Button : public Widget {
  public:
    Button() : Widget(WidgetKind::Button) {}

    bool interactable = true;
    ClickEvent onClick;
    Color normalTint{1, 1, 1, 1};
    Color disabledTint{0.55f, 0.55f, 0.55f, 1};

    Color currentTint() const { return interactable ? normalTint : disabledTint; }
    // True when a release at this screen position (pixels, bottom-left origin) would press the button.
    bool HitTest(Vector2 screenPosition, const Canvas& canvas) const;
    // Presses the button as a release inside it would (when interactable); true if it was pressed.
    bool Press();

  protected:
    void Update() override;
};

}  // namespace engine::ui
