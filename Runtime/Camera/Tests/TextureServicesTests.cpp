/*
 * Checks two seams between the camera code and the texture layer. The first test asks the graphics
 * camera services about the current camera while the render manager's window, camera and target
 * change. The second drives the temporary render-texture pool through the texture services and
 * looks textures up by instance ID, since their pointers cannot be used once the pool has
 * destroyed them.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Camera/TextureServices.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

using namespace cameratest;

namespace
{
class CameraSeamTest : public CameraTest
{
};

// The render manager answers for the current camera while it exists.
TEST_F(CameraSeamTest, TheCurrentCameraAndWindowReachTheTextureLayer)
{
    IGraphicsCameraServices* services = GetGraphicsCameraServices();
    ASSERT_NE(services, nullptr);
    CurrentCameraInfo info;
    EXPECT_FALSE(services->GetCurrentCamera(info));

    manager->SetWindowRect(Rectf{0, 0, 1024, 768});
    EXPECT_EQ(services->GetWindowRect(), (Rectf{0, 0, 1024, 768}));
    Camera& camera = MakeCamera("Cam");
    camera.SetNormalizedViewportRect(Rectf{0, 0, 0.5f, 0.5f});
    manager->SetCurrentCamera(&camera);
    ASSERT_TRUE(services->GetCurrentCamera(info));
    // Half of the 1024 x 768 window in each direction: 512 x 384.
    EXPECT_EQ(info.pixelRect, (Rectf{0, 0, 512, 384}));
    EXPECT_EQ(info.pixelRectRounded.width, 512);
    EXPECT_EQ(info.pixelRectRounded.height, 384);
    EXPECT_EQ(info.renderRect, (Rectf{0, 0, 512, 384}));
    EXPECT_FALSE(info.hdr);
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(info.projection.m_Data[i], projection.m_Data[i]);
    // A camera rendering into a texture: the render rectangle is the whole texture.
    camera.SetTargetTexture(&MakeRenderTexture(64, 32));
    manager->SetCurrentCamera(&camera);
    ASSERT_TRUE(services->GetCurrentCamera(info));
    // The half-size viewport still applies to pixelRect, 64 x 32 becoming 32 x 16, while
    // renderRect ignores it and covers the target.
    EXPECT_EQ(info.renderRect, (Rectf{0, 0, 64, 32}));
    EXPECT_EQ(info.pixelRect, (Rectf{0, 0, 32, 16}));
}

// The player's texture steps run the temporary pool: made, aged (15 steps survive, the 16th destroys),
// emptied and released.
TEST_F(CameraSeamTest, TheTextureServicesRunTheTemporaryPool)
{
    ITextureServices& textures = GetCameraTextureServices();
    textures.CreateTemporaryRenderTexturePool();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    ASSERT_NE(pool, nullptr);
    RenderTexture* texture = pool->GetTempBuffer(32, 32, 0, 0, 0, 0, 1);
    ASSERT_NE(texture, nullptr);
    const int id = texture->GetInstanceID();
    pool->ReleaseTempBuffer(texture);
    // Aging starts after the texture has gone back to the pool. With a limit of 15, fifteen calls
    // keep it and the next one destroys it.
    for (int frame = 0; frame < 15; ++frame)
        textures.GarbageCollectTemporaryRenderTextures(15);
    EXPECT_NE(Object::LookupInstanceID(id), nullptr);
    textures.GarbageCollectTemporaryRenderTextures(15);
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);

    RenderTexture* held = pool->GetTempBuffer(32, 32, 0, 0, 0, 0, 1);
    const int heldID = held->GetInstanceID();
    // This texture was never given back. Emptying destroys handed-out textures too, so the held
    // pointer is dead from here on and the handed-out count falls to 0.
    textures.EmptyTemporaryRenderTexturePool();
    EXPECT_EQ(Object::LookupInstanceID(heldID), nullptr);
    EXPECT_EQ(pool->GetHandedOutCount(), 0u);
    textures.ReleaseTemporaryRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);
    // Without a pool the steps do nothing.
    textures.GarbageCollectTemporaryRenderTextures(0);
    textures.EmptyTemporaryRenderTexturePool();
}
} // namespace
