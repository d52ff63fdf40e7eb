/*
 * Enters eight graphics classes into the class registry by handing the class ID and the
 * RegisterClass function of each to RegisterClassCallbacks.
 */
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

void RegisterGraphicsClasses()
{
    // The last three arguments are hooks that may be null: the Sprite entry at the end fills the
    // first with InitializeClass and the third with CleanupClass. A class without such work passes
    // null for all three, so it needs no empty functions.
    RegisterClassCallbacks(Texture::kClassID, &Texture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Cubemap::kClassID, &Cubemap::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Texture3D::kClassID, &Texture3D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(SparseTexture::kClassID, &SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(RenderTexture::kClassID, &RenderTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
    // The sprite's start-up installs its UV refresh into the texture reload hook.
    RegisterClassCallbacks(Sprite::kClassID, &Sprite::RegisterClass, &Sprite::InitializeClass, nullptr,
                           &Sprite::CleanupClass);
}
