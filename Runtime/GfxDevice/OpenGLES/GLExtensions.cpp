#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"

#include <cstring>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

namespace
{
// The driver's own text, valid while its context lives.
const char* s_Extensions = nullptr;
} // namespace

bool FindGLExtensionInString(const char* text, const char* name)
{
    if (text == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* from = text;
    while (const char* found = std::strstr(from, name))
    {
        const char* end = found + length;
        // A word starts the text or follows a blank: a candidate right after a rejected one ("GL_AGL_A")
        // is inside a longer word.
        if ((found == text || found[-1] == ' ') && (*end == ' ' || *end == '\0'))
            return true;
        from = end;
    }
    return false;
}

bool QueryGLExtension(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    if (s_Extensions == nullptr)
        s_Extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return s_Extensions != nullptr && FindGLExtensionInString(s_Extensions, name);
}

void ResetGLExtensionCache()
{
    s_Extensions = nullptr;
}
