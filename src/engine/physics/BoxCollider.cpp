#include "engine/physics/BoxCollider.h"

// Data only for now; the physics engine gives the collider its behaviour.
