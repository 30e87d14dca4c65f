#include "engine/physics/Rigidbody.h"

namespace engine {

bool Rigidbody::useGravity() const {
    return useGravity_;
}
void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
}
bool Rigidbody::isKinematic() const {
    return isKinematic_;
}
void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
}

}  // namespace engine
