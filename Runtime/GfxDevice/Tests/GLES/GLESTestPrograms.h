#pragma once

// Program texts and a raw GL draw shared by the GLSL program tests.

#include <string>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"

namespace glestest
{
// Colour from a uniform, position through the per-draw matrix.
inline std::string ColorProgram(const char* colorName = "_Color")
{
    return std::string("uniform vec4 ") + colorName +
           ";\n"
           "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "uniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "void main() { gl_FragColor = " +
           colorName +
           "; }\n"
           "#endif\n";
}

// Clears the layer framebuffer to black and draws a quad over all of it with the program in use: the
// position attribute at location 0 from client memory, the matrix at matrixLocation set to the identity.
inline void DrawFullScreenQuad(GLuint program)
{
    static const float kCorners[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    static const float kIdentity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    const GLint matrix = glGetUniformLocation(program, "glstate_matrix_mvp");
    if (matrix != -1)
        glUniformMatrix4fv(matrix, 1, GL_FALSE, kIdentity);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, kCorners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
}

inline unsigned CenterPixel()
{
    unsigned char rgba[4] = {};
    EglTestContext::Get().ReadPixel(EglTestContext::kWidth / 2, EglTestContext::kHeight / 2, rgba);
    return unsigned(rgba[0]) << 24 | unsigned(rgba[1]) << 16 | unsigned(rgba[2]) << 8 | rgba[3];
}
} // namespace glestest
