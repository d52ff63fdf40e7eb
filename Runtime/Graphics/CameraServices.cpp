/*
 * Keeps the one installed camera services pointer, null until set, and rounds float rectangles to
 * whole pixels.
 */
#include "Runtime/Graphics/CameraServices.h"

#include <cmath>

namespace
{
IGraphicsCameraServices* s_CameraServices = nullptr;
} // namespace

void SetGraphicsCameraServices(IGraphicsCameraServices* services)
{
    s_CameraServices = services;
}

IGraphicsCameraServices* GetGraphicsCameraServices()
{
    return s_CameraServices;
}

GfxRect RectToPixelRect(const Rectf& rect)
{
    GfxRect pixels;
    pixels.x = int32_t(std::floor(rect.x + 0.5f));
    pixels.y = int32_t(std::floor(rect.y + 0.5f));
    // Differs from rounding the width itself: x 0.4 with width 1.4 gives corners 0 and 2, so width
    // 2.
    pixels.width = int32_t(std::trunc(rect.x + rect.width + 0.5f)) - pixels.x;
    pixels.height = int32_t(std::trunc(rect.y + rect.height + 0.5f)) - pixels.y;
    return pixels;
}
