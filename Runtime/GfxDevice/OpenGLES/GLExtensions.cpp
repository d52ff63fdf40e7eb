#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"

#include <EGL/egl.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

namespace
{
// A copy of the text of the context it was read in: contexts of different levels answer differently,
// and the driver's own text dies with its context.
struct ExtensionCache
{
    bool valid = false;
    EGLContext context = EGL_NO_CONTEXT;
    std::string text;
};
ExtensionCache s_Cache;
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
    const EGLContext current = eglGetCurrentContext();
    if (!s_Cache.valid || s_Cache.context != current)
    {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // A context that answered null is asked again next time.
        s_Cache.valid = text != nullptr;
        s_Cache.context = current;
        s_Cache.text = text != nullptr ? text : "";
        if (text == nullptr)
            return false;
    }
    return FindGLExtensionInString(s_Cache.text.c_str(), name);
}

void ResetGLExtensionCache()
{
    s_Cache.valid = false;
    s_Cache.text.clear();
    s_Cache.text.shrink_to_fit();
}
