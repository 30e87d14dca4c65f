#pragma once

// Bullet is compiled with this header included first (scripts/build-bullet): its calls to the C library's
// sine, cosine, their inverses and powers (btSin, btAcos, btPow...) go to the functions below, which give
// engine/math/PortableMath's bits on every platform. glibc and musl differ in the last bit of these for a
// few arguments in a hundred (and glibc picks its sinf by the CPU it runs on), and a piece Bullet turns
// carries the difference into the game's state. sqrtf and fmodf are exact everywhere and stay.
#include <math.h>

#ifdef __cplusplus
#include <cmath>
extern "C" {
#endif

float digdeep_bullet_sinf(float x);
float digdeep_bullet_cosf(float x);
float digdeep_bullet_tanf(float x);
float digdeep_bullet_asinf(float x);
float digdeep_bullet_acosf(float x);
float digdeep_bullet_atanf(float x);
float digdeep_bullet_atan2f(float y, float x);
float digdeep_bullet_expf(float x);
float digdeep_bullet_logf(float x);
float digdeep_bullet_powf(float x, float y);

#ifdef __cplusplus
}
#endif

// <math.h> and <cmath> are in already, so their later includes in Bullet change none of these.
#ifdef DIGDEEP_BULLET_RENAME_LIBM
#define sinf digdeep_bullet_sinf
#define cosf digdeep_bullet_cosf
#define tanf digdeep_bullet_tanf
#define asinf digdeep_bullet_asinf
#define acosf digdeep_bullet_acosf
#define atanf digdeep_bullet_atanf
#define atan2f digdeep_bullet_atan2f
#define expf digdeep_bullet_expf
#define logf digdeep_bullet_logf
#define powf digdeep_bullet_powf
#endif
