#pragma once

// The OpenGL ES headers of both back ends: ES 3.0 core (which holds ES 2.0) and the ES 2.0 extension
// enumerations and function-pointer types. The optional entry points are reached through
// GLESEntryPoints, never through extension prototypes.

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
