#pragma once

// OpenGL 3.3 core entry points, resolved by the system's libGL (GLVND), which serves GLX and EGL
// contexts alike; in the browser, OpenGL ES 3.0 on WebGL 2 (the renderer keeps to their common part). Only
// render/ includes this.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
