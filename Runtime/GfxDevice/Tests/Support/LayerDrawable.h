#pragma once

// The renderbuffers behind the GL test rig's 64x64 layer drawable, for tests that register them with a
// device as its back buffer.

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

// The renderbuffer attached to the layer drawable at an attachment point (GL_COLOR_ATTACHMENT0,
// GL_DEPTH_ATTACHMENT). Leaves the framebuffer binding as it found it.
GLuint LayerRenderbuffer(GLenum attachment);
