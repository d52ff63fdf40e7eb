#include "Runtime/Graphics/RegisterGraphicsClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

void RegisterGraphicsClasses()
{
    RegisterClassCallbacks(Texture::kClassID, &Texture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(RenderTexture::kClassID, &RenderTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
}
