#pragma once

// Sine, cosine, their inverses, powers and hypotenuse that give the same bits on every platform the game runs
// on (Bullet's steps call them too, engine/physics/BulletLibm.h).
// The C libraries differ in the last bit of sinf, cosf and atan2f (glibc on the desktop, musl in the
// browser build) for a few arguments in a hundred, and the game's state follows them: the minecart's
// circuit, every rotation. These evaluate in double with nothing but +, -, *, / and sqrt, which IEEE 754
// rounds the same way everywhere (the build keeps the compiler from fusing a multiply and an add), and
// round once to float. Within half a unit in the last place of the exact value, nearly always the nearest
// float.
namespace engine::portable {

float Sin(float radians);
float Cos(float radians);
// Both at once, the same bits as Sin and Cos: the angle is reduced once.
void SinCos(float radians, float& sine, float& cosine);
float Tan(float radians);
float Atan(float x);
float Atan2(float y, float x);
float Asin(float x);
float Acos(float x);
float Exp(float x);
float Log(float x);
float Pow(float x, float y);
float Hypot(float x, float y);

}  // namespace engine::portable
