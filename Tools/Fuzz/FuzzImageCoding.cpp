// PNG and JPEG bytes from outside loaded into a texture (LoadImageIntoTexture, then uploaded to the null
// device), the decoders asked for compression scratch, and the decoded pixels encoded back to PNG and JPEG.
// The first byte chooses: bit 0 marks the texture non-readable, bit 1 asks the decoders for compression,
// bit 2 starts from a mip-mapped 4×4 ARGB32 texture (kept when the file has that size and format). The
// rest are the file's bytes, copied into a buffer of exactly their size.

#include <cstdlib>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    RegisterGraphicsClasses();
    RunClassRegisterCallbacks();
    SetGfxDevice(new NullGfxDevice());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t choice = input.U8();
    const std::vector<uint8_t> bytes(input.Rest(), input.Rest() + input.RestSize());
    auto* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, "Fuzz"));
    if (texture == nullptr)
        return 0;
    if ((choice & 4) != 0)
        texture->InitImages(4, 4, kTexFormatARGB32, kTexture2DMipMaps, 1);

    if ((choice & 2) != 0)
    {
        uint8_t* scratch = nullptr;
        DecodeJPEGIntoTexture(*texture, bytes.data(), bytes.size(), true, scratch);
        FreeImageCodingScratch(scratch);
        DecodePNGIntoTexture(*texture, bytes.data(), bytes.size(), true, scratch);
        FreeImageCodingScratch(scratch);
    }
    if (!LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, (choice & 1) != 0))
        std::abort(); // without a compression request loading always succeeds

    // Small results go back out through both encoders.
    ImageReference image;
    if (texture->GetImageReference(image, 0, 0) && int64_t(image.GetWidth()) * image.GetHeight() <= 65536)
    {
        DynamicArray<uint8_t> png(kMemTempAlloc);
        DynamicArray<uint8_t> jpeg(kMemTempAlloc);
        if (!EncodeImageToPNG(image, png) || !EncodeImageToJPEG(image, jpeg, choice >> 1))
            std::abort(); // a decoded image always encodes
    }
    fuzz::ResetObjects();
    return 0;
}
