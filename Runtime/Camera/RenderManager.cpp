#include "Runtime/Camera/RenderManager.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDeviceServices.h"

namespace
{
RenderManager* s_RenderManager = nullptr;

// What the graphics device asks of the rendering layer: the window rectangle goes to the render manager;
// the quad clear needs the clear shader and immediate drawing of the rendering utilities, which are not
// built yet, so it draws nothing.
class RenderManagerGfxServices : public IGfxRenderingServices
{
public:
    void SetWindowRect(float x, float y, float width, float height) override
    {
        if (s_RenderManager != nullptr)
            s_RenderManager->SetWindowRect(Rectf(x, y, width, height));
    }
    void ClearWithQuad(uint32_t, const ColorRGBAf&) override {}
};

RenderManagerGfxServices s_GfxServices;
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
    SetGfxRenderingServices(&s_GfxServices);
}

void DestroyRenderManager()
{
    if (GetGfxRenderingServices() == &s_GfxServices)
        SetGfxRenderingServices(nullptr);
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
