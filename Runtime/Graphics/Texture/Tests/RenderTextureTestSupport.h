#pragma once

// What tests of render textures over the temporary pool set up: a current camera of their choosing and
// render-texture capabilities that allow every format.

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

namespace texturetest
{
// Reports the fields below as the current camera while present; the window is the camera's pixel
// rectangle and flipping leaves rectangles as they are.
class TestCamera : public IGraphicsCameraServices
{
public:
    // A camera over the whole width x height screen, its rectangles in whole pixels.
    TestCamera(int width, int height)
        : pixelRect{0.0f, 0.0f, float(width), float(height)}, pixelRectRounded{0, 0, width, height},
          renderRect(pixelRect)
    {
    }
    // A camera over rect, which may cut pixels; its rounded rectangle stays empty.
    explicit TestCamera(const Rectf& rect) : pixelRect(rect), renderRect(rect) {}

    bool GetCurrentCamera(CurrentCameraInfo& out) override
    {
        if (!present)
            return false;
        out.pixelRect = pixelRect;
        out.pixelRectRounded = pixelRectRounded;
        out.renderRect = renderRect;
        out.hdr = hdr;
        out.projection = projection;
        return true;
    }
    Rectf GetWindowRect() override { return pixelRect; }
    void FlipScreenRectY(GfxDevice&, GfxRect&) override {}

    bool present = true;
    bool hdr = false;
    Rectf pixelRect;
    GfxRect pixelRectRounded{0, 0, 0, 0};
    Rectf renderRect;
    Matrix4x4f projection = Matrix4x4f::Identity();
};

// Render textures allowed in every format, any size up to 4096 on a side; the rest stays as it was.
inline void AllowRenderTextures(RenderTextureCaps& caps)
{
    caps.renderToTexture = true;
    for (bool& format : caps.formats)
        format = true;
    caps.nonPowerOfTwo = true;
    caps.maxSize = 4096;
}
} // namespace texturetest
