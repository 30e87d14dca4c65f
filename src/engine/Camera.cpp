/*
 * Reads and writes the stored aspect ratio exactly as given.
 */
#include "engine/Camera.h"

namespace engine {

float Camera::aspect() const {
    return aspect_;
}

void Camera::SetAspect(float aspect) {
    aspect_ = aspect;
}

}  // namespace engine
