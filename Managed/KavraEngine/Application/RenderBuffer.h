#pragma once

// KavraEngine.RenderBuffer: a render texture's instance ID and a platform buffer handle. The display
// calls fill only the handle.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct RenderBuffer
{
    VANTOR_DECLARE_CLASS(RenderBuffer);
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};
static_assert(sizeof(RenderBuffer) == 16);
} // namespace kavraengine
