#pragma once

// OpenGL 3.3 core entry points, resolved by the system's libGL (GLVND), which serves GLX and EGL
// contexts alike. Only render/ includes this.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
