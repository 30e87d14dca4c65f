/*
 * Forwards each C-linkage function to its portable counterpart, keeping no state and checking no
 * arguments, so results outside a function's domain are decided there. The names must match the
 * header's, or Bullet's renamed calls will not link.
 */
#include "engine/physics/BulletLibm.h"

#include "engine/math/PortableMath.h"

// What Bullet's calls to the C library's trigonometry resolve to (BulletLibm.h).
extern "C" {

float digdeep_bullet_sinf(float x) {
    return engine::portable::Sin(x);
}
float digdeep_bullet_cosf(float x) {
    return engine::portable::Cos(x);
}
float digdeep_bullet_tanf(float x) {
    return engine::portable::Tan(x);
}
float digdeep_bullet_asinf(float x) {
    return engine::portable::Asin(x);
}
float digdeep_bullet_acosf(float x) {
    return engine::portable::Acos(x);
}
float digdeep_bullet_atanf(float x) {
    return engine::portable::Atan(x);
}
// Takes y first, as in C: (1, 0) is a quarter turn, (0, 1) is zero.
float digdeep_bullet_atan2f(float y, float x) {
    return engine::portable::Atan2(y, x);
}
float digdeep_bullet_expf(float x) {
    return engine::portable::Exp(x);
}
float digdeep_bullet_logf(float x) {
    return engine::portable::Log(x);
}
float digdeep_bullet_powf(float x, float y) {
    return engine::portable::Pow(x, y);
}
}
