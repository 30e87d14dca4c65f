/*
 * Works out where widgets lie and in what order they are drawn. CanvasRect gives the rectangle in
 * canvas units, either from the camera's projection or recursively from the nearest widget above,
 * and ScreenRect scales it to pixels. No rectangle is cached, so each call walks the parents
 * again. An empty result passes down from a parent to the screen-placed widgets laid out inside
 * it.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

namespace engine::ui {

Color Widget::ButtonTint() const {
    const Button* button = gameObject().GetComponentInParent<Button>();
    return button != nullptr ? button->currentTint() : Color{1, 1, 1, 1};
}
namespace {
std::uint64_t g_nextSerial = 0;

// The search starts at the parent object, so a widget never finds itself or another widget on its
// own object.
const Widget* ParentWidget(const Widget& w) {
    const Transform* parent = w.transform().parent();
    return parent != nullptr ? parent->gameObject().GetComponentInParent<Widget>() : nullptr;
}
}  // namespace

Widget::Widget(WidgetKind kind) : kind_(kind), serial_(g_nextSerial++) {}

std::optional<Rect> Widget::CanvasRect(const Canvas& canvas) const {
    if (placement == Placement::World) {
        const Camera* camera = Camera::main(scene());
        if (camera == nullptr) return std::nullopt;
        const Vector3 p = camera->WorldToScreenPoint(transform().position());
        if (p.z < camera->nearClipPlane) return std::nullopt;
        // The anchor plays no part here: the position is an offset in canvas units from the
        // projected point.
        const Vector2 centre = canvas.ToCanvas({p.x, p.y}) + rect.position;
        return Rect{centre - rect.size * 0.5f, centre + rect.size * 0.5f};
    }
    Rect parent{Vector2::zero(), canvas.size};
    if (const Widget* p = ParentWidget(*this)) {
        const auto parentRect = p->CanvasRect(canvas);
        if (!parentRect) return std::nullopt;
        parent = *parentRect;
    }
    return rect.Place(parent);
}

std::optional<Rect> Widget::ScreenRect(const Canvas& canvas) const {
    const auto r = CanvasRect(canvas);
    if (!r) return std::nullopt;
    return canvas.ToScreen(*r);
}

void Widget::InDrawingOrder(Scene& scene, std::vector<Widget*>& widgets) {
    const auto& active = scene.ActiveComponents<Widget>();
    widgets.assign(active.begin(), active.end());
    // Serials are unique, so the order is total and the same whatever order the scene lists them in.
    std::sort(widgets.begin(), widgets.end(), [](const Widget* a, const Widget* b) {
        // Lower sorting orders come first, and equal ones follow the order in which the widgets
        // were constructed.
        return a->sortingOrder_ != b->sortingOrder_ ? a->sortingOrder_ < b->sortingOrder_
                                                    : a->serial_ < b->serial_;
    });
}

}  // namespace engine::ui
