/*
 * Implements the player's texture services by forwarding to the temporary render-texture pool, the
 * skinned renderers and mesh filters. It holds no state, so one static instance serves callers
 * throughout.
 */
#include "Runtime/Camera/TextureServices.h"

#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
class CameraTextureServices : public ITextureServices
{
public:
    // The leading :: picks the free function; without it the method would call itself without end.
    void CreateTemporaryRenderTexturePool() override { ::CreateTemporaryRenderTexturePool(); }
    void ReleaseTemporaryRenderTexturePool() override { ::ReleaseTemporaryRenderTexturePool(); }
    void GarbageCollectTemporaryRenderTextures(int frames) override
    {
        // The pool is absent before it is created and after it is released, and aging then does
        // nothing.
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->AgeTempBuffers(frames);
    }
    void EmptyTemporaryRenderTexturePool() override
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseAll();
    }
    // The visible skinned renderers deformed for this frame (phase 1; the cloth pre-step runs phase 0 itself).
    void UpdateAllSkinnedMeshes(int phase) override { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(phase, nullptr); }
    void SetSharedMesh(Component& meshFilter, int meshInstanceID) override
    {
        // A component that is not a mesh filter is ignored.
        if (auto* filter = dynamic_cast<MeshFilter*>(&meshFilter))
            filter->SetSharedMesh(meshInstanceID);
    }
};
CameraTextureServices s_Services;
} // namespace

ITextureServices& GetCameraTextureServices()
{
    return s_Services;
}
