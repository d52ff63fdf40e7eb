// A sprite's stored form read from outside bytes. The first input byte picks what the read sprite is then
// put through; the rest is the stored form. Whatever was read must name only vertices it has, and be
// stable: written, read back and written again it gives the same bytes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Graphics/PolygonPaths.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: sprite read back inconsistent: %s\n", what);
    std::abort();
}

Sprite* NewSprite()
{
    return static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(&RegisterGraphicsClasses);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t pick = input.U8();
    Sprite* sprite = NewSprite();
    if (sprite != nullptr)
    {
        ByteArray stored(kMemTempAlloc);
        stored.assign(input.Rest(), input.Rest() + input.RestSize());
        ReadObjectFromByteArray(*sprite, stored, kTransferNone);
        const SpriteRenderData& rd = sprite->GetRenderData();
        for (uint16_t index : rd.indices)
            if (index >= rd.vertices.size())
                Fail("index past the vertices");

        ByteArray first(kMemTempAlloc);
        ByteArray second(kMemTempAlloc);
        if (WriteObjectToByteArray(*sprite, first, kTransferNone) &&
            ReadObjectFromByteArray(*sprite, first, kTransferNone) &&
            WriteObjectToByteArray(*sprite, second, kTransferNone) &&
            (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
            Fail("written form changed after reading it back");

        if ((pick & 1) != 0)
        {
            // What a loaded sprite meets: the UV refresh, its queries and an outline (no texture here).
            sprite->OnAfterLoad(0);
            sprite->GetBounds(0.0f, 0.0f);
            sprite->GetInnerUV();
            sprite->GetPadding();
            PolygonPaths paths;
            paths.CreateFromSprite(sprite, Vector2f(0.0f, 0.0f), 200, 1, 0.25f);
        }
        DestroySingleObject(sprite);
    }
    fuzz::ResetObjects();
    return 0;
}
