#pragma once

// Counts of the GL calls the device makes directly, and fixed answers for glGetString and glGetIntegerv.
// Test programs are linked with --wrap for these entry points (kavra_gl_test_program): every call goes
// through here to the driver. Main thread only.

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

enum class GLCall
{
    kGetString,
    kGetIntegerv,
    kCompileShader,
    kLinkProgram,
    kUseProgram,
    kShaderSource,
    kBindAttribLocation,
    kUniform1i,
    kUniform1fv,
    kUniform2fv,
    kUniform3fv,
    kUniform4fv,
    kUniform1iv,
    kUniform2iv,
    kUniform3iv,
    kUniform4iv,
    kUniformMatrix3fv,
    kUniformMatrix4fv,
    kProgramBinary,
    kCount
};

int GetGLCallCount(GLCall call);
// Every vector upload (the float and integer forms of 1-4 components).
int GetGLVectorUploadCount();
void ResetGLCallCounts();

// glGetString(name) answers text (which may be null) instead of the driver's text.
void SetGLStringAnswer(GLenum name, const char* text);
// glGetIntegerv(name) answers value.
void SetGLIntegerAnswer(GLenum name, GLint value);
void ClearGLAnswers();
