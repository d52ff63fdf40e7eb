// Texture data from outside: the stored form of a two-dimensional texture (read, written back, uploaded
// to the null device and extracted), the stored form of a render texture (read, written back, sanitised,
// created on the null device, made active, grabbed into and released), the software decoders over any format, size and destination, and the
// pixel reads of compressed and plain images. Every buffer holds exactly the bytes its layout addresses,
// so AddressSanitizer reports any access outside it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
NullGfxDevice* g_Device = nullptr;

TextureFormat ReadFormat(fuzz::InputReader& input)
{
    static const TextureFormat kDecoded[] = {10, 11, 12, 30, 31, 32, 33, 45, 46, 47};
    const uint8_t choice = input.U8();
    return choice < 200 ? kDecoded[choice % 10] : TextureFormat(input.U8());
}

void StoredTexture(fuzz::InputReader& input)
{
    Texture2D* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, "Fuzz"));
    if (texture == nullptr)
        return;
    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadObjectFromByteArray(*texture, stored, kTransferNone);

    ByteArray first(kMemTempAlloc);
    ByteArray second(kMemTempAlloc);
    if (WriteObjectToByteArray(*texture, first, kTransferNone) &&
        ReadObjectFromByteArray(*texture, first, kTransferNone) &&
        WriteObjectToByteArray(*texture, second, kTransferNone) &&
        (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
    {
        std::fprintf(stderr, "fuzz: a texture writes %zu bytes, then %zu different ones after reading them\n",
                     size_t(first.size()), size_t(second.size()));
        std::abort();
    }
    // Small textures go the whole way: upload (scaled and padded sets) and extraction.
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    if (width >= 0 && height >= 0 && width <= 4096 && height <= 4096 && int64_t(width) * height <= 4096)
    {
        texture->OnAfterLoad(0);
        Image target(5, 3, kTexFormatRGBA32);
        texture->ExtractImage(target, 0);
        const int minimum = TextureFormatMinDecompressSize(texture->GetTextureFormat());
        std::vector<uint8_t> mip(size_t(std::max(width, minimum)) * size_t(std::max(height, minimum)) * 4);
        texture->ExtractMipRGBA32(0, mip.data());
    }
}

void StoredRenderTexture(fuzz::InputReader& input)
{
    auto* texture = static_cast<RenderTexture*>(enginesetup::MakeInstance(ClassID::RenderTexture, "Fuzz"));
    if (texture == nullptr)
        return;
    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadObjectFromByteArray(*texture, stored, kTransferNone);
    ByteArray first(kMemTempAlloc);
    ByteArray second(kMemTempAlloc);
    if (WriteObjectToByteArray(*texture, first, kTransferNone) &&
        ReadObjectFromByteArray(*texture, first, kTransferNone) &&
        WriteObjectToByteArray(*texture, second, kTransferNone) &&
        (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
    {
        std::fprintf(stderr, "fuzz: a render texture writes %zu bytes, then %zu different ones after reading them\n",
                     size_t(first.size()), size_t(second.size()));
        std::abort();
    }
    texture->OnAfterLoad(0);
    // The null device's surfaces are records only: any size the device accepts is cheap.
    if (RenderTexture::SetActive(texture))
        texture->GrabPixels(-3, 2, 40, 40);
    RenderTexture::SetActive(nullptr);
    texture->Release();
}

void Decode(fuzz::InputReader& input)
{
    const TextureFormat format = ReadFormat(input);
    const int width = input.U8() % 41;
    const int height = input.U8() % 41;
    const int destinationWidth = input.U8() % 41;
    const int destinationHeight = input.U8() % 41;
    std::vector<uint8_t> source(size_t(CalculateImageSize(width, height, format)));
    std::copy_n(input.Rest(), std::min(source.size(), input.RestSize()), source.begin());
    std::vector<uint8_t> destination(size_t(destinationWidth) * size_t(destinationHeight) * 4);
    // A decoder may write only what the destination holds, and at most width × height of it.
    if (!source.empty() && !destination.empty() && destinationWidth >= 1)
        DecompressTextureImage(format, width, height, source.data(), destinationWidth, destinationHeight,
                               destination.data());
}

void ReadPixels(fuzz::InputReader& input)
{
    const TextureFormat format = (input.U8() & 1) != 0 ? ReadFormat(input) : TextureFormat(input.U8() % 18);
    const int width = 1 + input.U8() % 24;
    const int height = 1 + input.U8() % 24;
    std::vector<uint8_t> data(size_t(std::max(CalculateImageSize(width, height, format), 1)));
    std::copy_n(input.Rest(), std::min(data.size(), input.RestSize()), data.begin());
    const int x = int(input.U8()) - 8;
    const int y = int(input.U8()) - 8;
    const int w = int(input.U8() % 32) - 2;
    const int h = int(input.U8() % 32) - 2;
    std::vector<ColorRGBAf> colors(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) + 1);
    GetImagePixels(data.data(), width, height, format, x, y, w, h, colors.data());
    GetImagePixel(data.data(), width, height, format, (x & 1) != 0, x, y);
    GetImagePixelBilinear(data.data(), width, height, format, (y & 1) != 0, float(x) / 7.0f, float(y) / 5.0f);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    RegisterGraphicsClasses();
    RunClassRegisterCallbacks();
    g_Device = new NullGfxDevice();
    SetGfxDevice(g_Device);
    // Render textures are made on the null device up to 256 pixels a side, in every format.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasMultiSample = true;
    caps.npotRenderTextureSupport = 2;
    caps.maxRenderTextureSize = 256;
    for (bool& format : caps.supportsRenderTextureFormat)
        format = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    switch (input.U8() % 4)
    {
    case 0:
        StoredTexture(input);
        break;
    case 1:
        Decode(input);
        break;
    case 3:
        StoredRenderTexture(input);
        break;
    default:
        ReadPixels(input);
        break;
    }
    fuzz::ResetObjects();
    return 0;
}
