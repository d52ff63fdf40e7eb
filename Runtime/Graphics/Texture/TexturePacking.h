#pragma once

// Packing of several 2D textures into one atlas texture. The atlas is sized from the total texel area,
// the textures are placed largest first with a binary-tree rectangle packer, the atlas grows by doubling
// up to the maximum size and, at the maximum, the inputs shrink by 3/4 per round (at most 100 rounds).
// The atlas is then filled either by copying compressed blocks (every input DXT1 or DXT5, none resized,
// mip maps on all or none) or by blitting pixels level by level. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Math/Rectf.h"

class Texture2D;

// One node of the packing tree; a node owns its children.
struct TexturePackNode
{
    std::unique_ptr<TexturePackNode> left;
    std::unique_ptr<TexturePackNode> right;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool used = false;

    // The leaf that took a w x h rectangle (null when none fits): a used leaf refuses, so does one smaller
    // than the rectangle by more than half a texel after the padding; a leaf within twice the padding of
    // the size (or, aligning, within 4 texels) is taken, any other is split along its longer spare side
    // (offsets rounded up to multiples of 4 when aligning) and the rectangle goes into the first half.
    TexturePackNode* Insert(bool alignTo4, float w, float h, float padding);
    // Deletes both subtrees and marks the node unused.
    void Clear();
    // Deletes both subtrees.
    void DeleteChildren();
};

// One rectangle of a placement: its working size (in: the texture's; out: after any shrink rounds) and the
// leaf that took it.
struct TexturePackRect
{
    int width = 0;
    int height = 0;
    float x = 0.0f;
    float y = 0.0f;
    float leafWidth = 0.0f;
    float leafHeight = 0.0f;
};

// The placement step of the packing: the rectangles in order of area, largest first (ties keep their
// order), into an atlas sized from the total area, grown by doubling up to the maximum (held there) and
// then shrunk by 3/4 per round. outOrder receives the placement order. False after 100 shrink rounds.
// [Limit: maximumSize >= 8]
bool PlaceTexturePackRects(std::vector<TexturePackRect>& rects, int maximumSize, int padding, bool alignTo4,
                           int& outWidth, int& outHeight, bool& outShrunk, std::vector<size_t>& outOrder);

// Packs the textures (entries may be null; a repeated pointer shares one rectangle) into the atlas and
// writes one rectangle per input in normalised atlas coordinates; null inputs get (0, 0, 0, 0). The
// maximum size is capped by the device's maximum texture size and raised to at least 8. With apply the
// atlas gets its mip maps rebuilt (uncompressed formats) and is uploaded; makeNoLongerReadable then drops
// its CPU copy. False when the textures do not fit after 100 shrink rounds (the rectangles of non-null
// inputs are then left as they were).
bool PackTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects,
                  int padding, bool apply, bool makeNoLongerReadable);

// The packing proper over distinct, non-null textures; creationFlags are or-ed into the atlas's
// InitImages flags.
bool PackDistinctTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures,
                          Rectf* outRects, int padding, int creationFlags);
