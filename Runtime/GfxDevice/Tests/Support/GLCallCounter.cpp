/*
 * Stands between the program and the GL driver: the linker's --wrap option sends a call to glX to
 * __wrap_glX here, and __real_glX names the driver's own entry point. Each wrapper adds one to its
 * call's slot in a table indexed by GLCall, then forwards its arguments unchanged. The two query
 * wrappers first look in a map of fixed answers and reach the driver only for a name that has
 * none. Counts and answers are shared by the whole process and cleared by separate functions, so a
 * fresh start needs both.
 */
#include "Runtime/GfxDevice/Tests/Support/GLCallCounter.h"

#include <map>
#include <string>

namespace
{
// The enumerator's value is the index. kCount comes last and sizes the array, so a call added
// before it gets a zeroed slot without a change here.
int s_Counts[static_cast<int>(GLCall::kCount)] = {};

// A null answer needs its own flag, since std::string can hold an empty text but not a null
// pointer.
struct StringAnswer
{
    bool isNull;
    std::string text;
};
// Built on first use, so a wrapped call made during another file's static initialization still
// finds a constructed map.
std::map<GLenum, StringAnswer>& StringAnswers()
{
    static std::map<GLenum, StringAnswer> s_Answers;
    return s_Answers;
}
std::map<GLenum, GLint>& IntegerAnswers()
{
    static std::map<GLenum, GLint> s_Answers;
    return s_Answers;
}

void Count(GLCall call)
{
    ++s_Counts[static_cast<int>(call)];
}
} // namespace

int GetGLCallCount(GLCall call)
{
    return s_Counts[static_cast<int>(call)];
}

int GetGLVectorUploadCount()
{
    // Adds up calls, not elements: one glUniform4fv with count 10 adds 1. glUniform1i and the
    // matrix uploads stay out of the sum.
    int total = 0;
    for (GLCall call : {GLCall::kUniform1fv, GLCall::kUniform2fv, GLCall::kUniform3fv, GLCall::kUniform4fv,
                        GLCall::kUniform1iv, GLCall::kUniform2iv, GLCall::kUniform3iv, GLCall::kUniform4iv})
        total += GetGLCallCount(call);
    return total;
}

void ResetGLCallCounts()
{
    for (int& count : s_Counts)
        count = 0;
}

void SetGLStringAnswer(GLenum name, const char* text)
{
    // The text is copied, so the caller's buffer may go away afterwards. A second answer for the
    // same name replaces the first.
    StringAnswers()[name] = StringAnswer{text == nullptr, text != nullptr ? text : ""};
}

void SetGLIntegerAnswer(GLenum name, GLint value)
{
    IntegerAnswers()[name] = value;
}

void ClearGLAnswers()
{
    StringAnswers().clear();
    IntegerAnswers().clear();
}

extern "C" {
// C linkage keeps these names unmangled, as the linker matches them by exact spelling.
const GLubyte* __real_glGetString(GLenum name);
void __real_glGetIntegerv(GLenum name, GLint* data);
void __real_glCompileShader(GLuint shader);
void __real_glLinkProgram(GLuint program);
void __real_glUseProgram(GLuint program);
void __real_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length);
void __real_glBindAttribLocation(GLuint program, GLuint index, const GLchar* name);
void __real_glUniform1i(GLint location, GLint v0);
void __real_glUniform1fv(GLint location, GLsizei count, const GLfloat* value);
void __real_glUniform2fv(GLint location, GLsizei count, const GLfloat* value);
void __real_glUniform3fv(GLint location, GLsizei count, const GLfloat* value);
void __real_glUniform4fv(GLint location, GLsizei count, const GLfloat* value);
void __real_glUniform1iv(GLint location, GLsizei count, const GLint* value);
void __real_glUniform2iv(GLint location, GLsizei count, const GLint* value);
void __real_glUniform3iv(GLint location, GLsizei count, const GLint* value);
void __real_glUniform4iv(GLint location, GLsizei count, const GLint* value);
void __real_glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
void __real_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
void __real_glProgramBinary(GLuint program, GLenum format, const void* binary, GLsizei length);

const GLubyte* __wrap_glGetString(GLenum name)
{
    Count(GLCall::kGetString);
    auto found = StringAnswers().find(name);
    // The pointer handed out is the map entry's own storage: it holds until that name is answered
    // again or ClearGLAnswers runs.
    if (found != StringAnswers().end())
        return found->second.isNull ? nullptr : reinterpret_cast<const GLubyte*>(found->second.text.c_str());
    return __real_glGetString(name);
}

void __wrap_glGetIntegerv(GLenum name, GLint* data)
{
    Count(GLCall::kGetIntegerv);
    auto found = IntegerAnswers().find(name);
    // One GLint is written whatever the name, so a fixed answer fits queries of a single value.
    if (found != IntegerAnswers().end())
    {
        *data = found->second;
        return;
    }
    __real_glGetIntegerv(name, data);
}

void __wrap_glCompileShader(GLuint shader)
{
    Count(GLCall::kCompileShader);
    __real_glCompileShader(shader);
}

void __wrap_glLinkProgram(GLuint program)
{
    Count(GLCall::kLinkProgram);
    __real_glLinkProgram(program);
}

void __wrap_glUseProgram(GLuint program)
{
    Count(GLCall::kUseProgram);
    __real_glUseProgram(program);
}

void __wrap_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length)
{
    Count(GLCall::kShaderSource);
    __real_glShaderSource(shader, count, string, length);
}

void __wrap_glBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    Count(GLCall::kBindAttribLocation);
    __real_glBindAttribLocation(program, index, name);
}

void __wrap_glUniform1i(GLint location, GLint v0)
{
    Count(GLCall::kUniform1i);
    __real_glUniform1i(location, v0);
}

// The vector forms differ only in name, counter and element type. The name is pasted onto both
// prefixes: glUniform2iv defines __wrap_glUniform2iv, which counts kUniform2iv and forwards to
// __real_glUniform2iv.
#define KAVRA_WRAP_UNIFORM(name, call, type)                                                                 \
    void __wrap_##name(GLint location, GLsizei count, const type* value)                                     \
    {                                                                                                        \
        Count(GLCall::call);                                                                                 \
        __real_##name(location, count, value);                                                               \
    }
KAVRA_WRAP_UNIFORM(glUniform1fv, kUniform1fv, GLfloat)
KAVRA_WRAP_UNIFORM(glUniform2fv, kUniform2fv, GLfloat)
KAVRA_WRAP_UNIFORM(glUniform3fv, kUniform3fv, GLfloat)
KAVRA_WRAP_UNIFORM(glUniform4fv, kUniform4fv, GLfloat)
KAVRA_WRAP_UNIFORM(glUniform1iv, kUniform1iv, GLint)
KAVRA_WRAP_UNIFORM(glUniform2iv, kUniform2iv, GLint)
KAVRA_WRAP_UNIFORM(glUniform3iv, kUniform3iv, GLint)
KAVRA_WRAP_UNIFORM(glUniform4iv, kUniform4iv, GLint)
#undef KAVRA_WRAP_UNIFORM

void __wrap_glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    Count(GLCall::kUniformMatrix3fv);
    __real_glUniformMatrix3fv(location, count, transpose, value);
}

void __wrap_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    Count(GLCall::kUniformMatrix4fv);
    __real_glUniformMatrix4fv(location, count, transpose, value);
}

void __wrap_glProgramBinary(GLuint program, GLenum format, const void* binary, GLsizei length)
{
    Count(GLCall::kProgramBinary);
    __real_glProgramBinary(program, format, binary, length);
}
}
