// The callbacks of KavraEngine.RenderTexture: the engine's pool of temporary render textures.

#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// A script asks for depth-buffer bits; the render texture keeps a depth kind: none, 16 bits, 24 or more.
int DepthFormatFromBits(int32_t bits)
{
    if (bits <= 0)
        return 0;
    return bits <= 16 ? 1 : 2;
}
} // namespace

// A pooled texture whose contents need not survive between uses (a reused one is discarded when handed
// out). Null when the pool refuses the request (see GetTempBuffer) or before the engine made the pool.
ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                              int32_t readWrite, int32_t antiAliasing)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBuffer), format,
                                                 kTempBufferNoRestore, readWrite, antiAliasing);
    return ScriptingWrapperForObject(texture);
}

// A missing or destroyed texture reaches the pool as null (nothing happens); one the pool did not hand
// out is reported by the pool.
void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTempBuffer(WrapperToNativeObject<RenderTexture>(texture));
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/RenderTextureBindings.def"
#undef KAVRA_BINDING
