#pragma once

namespace render::shaders {

// Bodies that OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2) both accept; the renderer puts the version
// line (and the ES precision lines) in front.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace render::shaders
