#include "Runtime/Camera/RenderManager.h"

#include <cmath>

namespace
{
RenderManager* s_RenderManager = nullptr;
} // namespace

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // No camera registers with the manager yet; each would recompute an automatic aspect here.
    ++m_WindowSizeChanges;
}

RenderManager* GetRenderManager()
{
    return s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

void CreateRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
}

void DestroyRenderManager()
{
    delete s_RenderManager;
    s_RenderManager = nullptr;
}

Rectf RectToPixelRect(const Rectf& rect)
{
    Rectf pixels;
    pixels.x = std::round(rect.x);
    pixels.y = std::round(rect.y);
    pixels.width = std::round(rect.x + rect.width) - pixels.x;
    pixels.height = std::round(rect.y + rect.height) - pixels.y;
    return pixels;
}
