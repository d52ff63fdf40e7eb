#include "Runtime/Camera/TextureServices.h"

#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
class CameraTextureServices : public ITextureServices
{
public:
    void CreateTemporaryRenderTexturePool() override { ::CreateTemporaryRenderTexturePool(); }
    void ReleaseTemporaryRenderTexturePool() override { ::ReleaseTemporaryRenderTexturePool(); }
    void GarbageCollectTemporaryRenderTextures(int frames) override
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->AgeTempBuffers(frames);
    }
    void EmptyTemporaryRenderTexturePool() override
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseAll();
    }
    // No skinned mesh renderer exists yet: nothing to skin.
    void UpdateAllSkinnedMeshes(int) override {}
};
CameraTextureServices s_Services;
} // namespace

ITextureServices& GetCameraTextureServices()
{
    return s_Services;
}
