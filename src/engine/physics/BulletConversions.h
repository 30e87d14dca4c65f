#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BoxRecord.h"

// Our maths types to Bullet's and back, and a record's pose and body as Bullet sees them. Only the world's
// own files include this: Bullet stays out of the headers the game includes.
namespace engine::physics_detail {

inline btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline btRigidBody* RigidOf(const Entry& e) {
    return e.kind == Kind::Static ? nullptr : static_cast<btRigidBody*>(e.object);
}

inline btTransform PoseOf(const Entry& e) {
    return btTransform(Bt(e.rotation), Bt(e.center));
}

}  // namespace engine::physics_detail
