#include "Managed/KavraEngine/Rendering/RenderTexture.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                           int32_t antiAliasing)
{
    // The wrapper the engine hands back is of its native class, a render texture.
    return static_cast<RenderTexture*>(icall::Get_RenderTexture_GetTemporary()(
        width, height, depthBuffer, static_cast<int32_t>(format), static_cast<int32_t>(readWrite), antiAliasing));
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format)
{
    return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1);
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height)
{
    return GetTemporary(width, height, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Default, 1);
}

void RenderTexture::ReleaseTemporary(RenderTexture* temp)
{
    icall::Get_RenderTexture_ReleaseTemporary()(temp);
}

namespace
{
// The static members reached by name from scripts.
RenderTexture* RenderTexture_GetTemporary_full(void*, int32_t width, int32_t height, int32_t depthBuffer,
                                               RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                               int32_t antiAliasing, const Method*)
{
    return RenderTexture::GetTemporary(width, height, depthBuffer, format, readWrite, antiAliasing);
}
RenderTexture* RenderTexture_GetTemporary_format(void*, int32_t width, int32_t height, int32_t depthBuffer,
                                                 RenderTextureFormat format, const Method*)
{
    return RenderTexture::GetTemporary(width, height, depthBuffer, format);
}
RenderTexture* RenderTexture_GetTemporary_size(void*, int32_t width, int32_t height, const Method*)
{
    return RenderTexture::GetTemporary(width, height);
}
void RenderTexture_ReleaseTemporary(void*, RenderTexture* temp, const Method*)
{
    RenderTexture::ReleaseTemporary(temp);
}
} // namespace

VANTOR_CLASS_BEGIN(RenderTexture, "KavraEngine", "RenderTexture", Texture, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("GetTemporary", &RenderTexture_GetTemporary_full)
VANTOR_STATIC_METHOD("GetTemporary", &RenderTexture_GetTemporary_format)
VANTOR_STATIC_METHOD("GetTemporary", &RenderTexture_GetTemporary_size)
VANTOR_STATIC_METHOD("ReleaseTemporary", &RenderTexture_ReleaseTemporary)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::RenderTextureReadWrite, "KavraEngine", "RenderTextureReadWrite")
VANTOR_CLASS_END()
