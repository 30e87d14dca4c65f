#pragma once

#include <string>

#include "render/Gl.h"

namespace render::shaders {

// Bodies that OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2) both accept; Link puts the version line (and
// the ES precision lines) in front.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// A linked program of the two bodies, or 0 with the compiler's or linker's message in `error`.
GLuint Link(const char* vertex, const char* fragment, std::string& error);

}  // namespace render::shaders
