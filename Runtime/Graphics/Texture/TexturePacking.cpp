/*
 * Builds one atlas from many textures in two stages, placement and then filling. PackTextures
 * reduces its inputs to distinct pointers and hands them to PackDistinctTextures, which settles
 * working sizes and a copy mode, has PlaceTexturePackRects lay the rectangles out with a
 * TexturePackNode tree, and only then initialises the atlas, since its size and format depend on
 * both. The mode is chosen before placement because block copies need leaves on 4-texel
 * boundaries, and it falls back to blitting when placement had to shrink. The placement order also
 * drives the filling.
 */
#include "Runtime/Graphics/Texture/TexturePacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// Bounds the retry loop in PlaceTexturePackRects: a rectangle with a side of 4 or less never
// shrinks, so some inputs would otherwise be retried without end.
constexpr int kMaxShrinkRounds = 100;

// How the atlas is filled. kCopyNone means blitting pixels; the other two mean copying blocks and
// also name the atlas format.
enum DirectCopyMode
{
    kCopyNone = 0,
    kCopyDXT1 = 1,
    kCopyDXT5 = 2,
};

// Adding 3 and clearing the two low bits gives the next multiple of 4: 5 becomes 8, and 8 stays 8.
int RoundUpTo4(int value)
{
    return (value + 3) & ~3;
}

// The smallest power of two not below value, so 300 gives 512 and anything up to 1 gives 1. The
// stop at 2^30 keeps the shift from overflowing an int.
int NextPowerOfTwo(long long value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// One distinct texture during a packing call.
struct PackEntry
{
    Texture2D* texture;
    // Points into the caller's rectangle vector, which must not be resized while entries are in
    // use.
    const TexturePackRect* rect;
};

// The compressed blocks of every level of one texture into its leaf of the atlas.
void CopyBlocks(Texture2D& atlas, const PackEntry& entry, TextureFormat atlasFormat, int atlasWidth, int atlasHeight)
{
    Texture2D& texture = *entry.texture;
    const uint8_t* source = texture.GetRawImageData();
    if (source == nullptr)
    {
        ErrorFormat("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in "
                    "the texture importer advanced settings\n",
                    texture.GetName());
        return;
    }
    const TextureFormat sourceFormat = texture.GetTextureFormat();
    // A DXT1 block of 4 x 4 texels takes 8 bytes, a DXT5 block 16.
    const size_t blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
    uint8_t* destination = atlas.GetRawImageData();
    int x = int(entry.rect->x), y = int(entry.rect->y);
    float leafWidth = entry.rect->leafWidth, leafHeight = entry.rect->leafHeight;
    int sourceWidth = texture.GetDataWidth(), sourceHeight = texture.GetDataHeight();
    int levelWidth = atlasWidth, levelHeight = atlasHeight;
    for (int level = 0; level < levels; ++level)
    {
        // A row of blocks holds levelWidth / 4 of them. For a DXT1 level 256 wide with x = 64 and
        // y = 32 this gives 256 * 8 / 4 + 16 = 528 blocks, or 4224 bytes into the level.
        uint8_t* block = destination + (size_t(levelWidth) * size_t(y / 4) / 4 + size_t(x / 4)) * blockBytes;
        // One DXT5 input makes the atlas DXT5, so the formats either match or a DXT1 source has to
        // be expanded.
        if (sourceFormat == atlasFormat)
            CopyCompressedImageBlocks(sourceFormat, source, sourceWidth, sourceHeight, block, levelWidth,
                                      levelHeight - y, false);
        else if (sourceFormat == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
            ExpandDXT1BlocksToDXT5(source, sourceWidth, sourceHeight, block, levelWidth);
        // Position and leaf halve with each level, and copying ends once the next position leaves
        // the block grid or the leaf gets too small. With x = 8, levels 0 and 1 can be copied at 8
        // and 4, but level 2 would start at 2, inside a block.
        x /= 2;
        y /= 2;
        leafWidth *= 0.5f;
        leafHeight *= 0.5f;
        if (x % 4 != 0 || y % 4 != 0 || leafWidth < 8.0f || leafHeight < 8.0f)
            break;
        // Both pointers step over the level just finished, so this has to happen before the sizes
        // below are halved.
        source += CalculateImageSize(sourceWidth, sourceHeight, sourceFormat);
        destination += CalculateImageSize(levelWidth, levelHeight, atlasFormat);
        // A compressed level never takes less than one whole block, hence the floor of 4 texels.
        sourceWidth = std::max(4, sourceWidth / 2);
        sourceHeight = std::max(4, sourceHeight / 2);
        levelWidth = std::max(4, levelWidth / 2);
        levelHeight = std::max(4, levelHeight / 2);
    }
}

// One level of one texture on the blit path: its working size and its area of the atlas level.
struct BlitStep
{
    Texture2D* texture;
    int level;
    int t, u;
    int copyWidth, copyHeight;
    ImageReference clip;
};

// The blits of every level of one texture into its leaf of the atlas, in level order. A level the atlas has
// no view of gets no step.
void PlanBlits(Texture2D& atlas, const PackEntry& entry, int padding, std::vector<BlitStep>& steps)
{
    int t = entry.rect->width, u = entry.rect->height;
    // The area is the leaf without its padding, held between 1 and the working size: a leaf 70
    // wide with padding 2 and a texture 64 wide gives min(68, 64) = 64.
    int copyWidth = std::min(std::max(1, int(entry.rect->leafWidth) - padding), t);
    int copyHeight = std::min(std::max(1, int(entry.rect->leafHeight) - padding), u);
    int x = int(entry.rect->x), y = int(entry.rect->y);
    const int levels = std::min(atlas.CountDataMipmaps(), entry.texture->CountDataMipmaps());
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel;
        // The clip describes an area inside the atlas level, so blitting into it later writes the
        // atlas directly.
        if (atlas.GetImageReference(atlasLevel, 0, level))
            steps.push_back({entry.texture, level, t, u, copyWidth, copyHeight,
                             ImageReference::ClipImage(atlasLevel, x, y, copyWidth, copyHeight)});
        // The area may halve down to nothing (1 / 2 is 0), while t and u stay at least 1 because
        // they size the image a level may have to be converted into.
        copyWidth /= 2;
        copyHeight /= 2;
        x /= 2;
        y /= 2;
        t = std::max(1, t / 2);
        u = std::max(1, u / 2);
    }
}

// Clears row by row: the rows of a clipped view lie a full atlas row apart, so a single fill
// across the view would erase its neighbours.
void ZeroImage(const ImageReference& image)
{
    if (image.GetImageData() == nullptr || image.GetWidth() <= 0)
        return;
    const size_t rowBytes = size_t(image.GetWidth()) * size_t(TextureFormatBytesPerPixel(image.GetFormat()));
    for (int y = 0; y < image.GetHeight(); ++y)
        std::memset(image.GetImageData() + size_t(y) * size_t(image.GetRowBytes()), 0, rowBytes);
}

// Zeroes every byte of the atlas's first image outside the steps' areas, so that with the areas blitted (or
// zeroed) the image is what zero-filling it first would give. Only when its levels lie back to back in rows
// of exactly width x bytes per pixel and no two areas of a level overlap; else answers false, writing
// nothing.
bool ZeroOutsideBlitAreas(Texture2D& atlas, const std::vector<BlitStep>& steps)
{
    struct Span
    {
        int x0, x1, y0, y1;
    };
    uint8_t* const base = atlas.GetRawImageData();
    const size_t pixelBytes = size_t(TextureFormatBytesPerPixel(atlas.GetTextureFormat()));
    const int levels = atlas.CountDataMipmaps();
    // Collected for all levels before anything is written, so that a failed check can still answer
    // false with the atlas untouched.
    std::vector<ImageReference> views(size_t(std::max(levels, 0)));
    size_t offset = 0;
    for (int level = 0; level < levels; ++level)
    {
        ImageReference& view = views[size_t(level)];
        // Each level must start exactly where the previous one ended, and its rows must carry no
        // extra bytes. Otherwise there would be bytes that no view covers and the gap fill would
        // miss.
        if (!atlas.GetImageReference(view, 0, level) || view.GetImageData() != base + offset ||
            size_t(view.GetRowBytes()) != size_t(view.GetWidth()) * pixelBytes)
            return false;
        offset += size_t(view.GetRowBytes()) * size_t(view.GetHeight());
    }
    // The levels together must account for the whole image, or bytes after the last level would
    // stay unwritten.
    if (offset != size_t(atlas.GetCompleteImageSize()))
        return false;

    std::vector<std::vector<Span>> spans(views.size());
    for (const BlitStep& step : steps)
    {
        // An empty area gets no span, so its surroundings are zeroed as one unbroken gap.
        if (step.clip.GetImageData() == nullptr || step.clip.GetWidth() <= 0 || step.clip.GetHeight() <= 0)
            continue;
        const ImageReference& view = views[size_t(step.level)];
        // The area's position is recovered from its address: with rows of 1024 bytes and 4-byte
        // pixels, an offset of 2056 gives row 2 and column 8 / 4 = 2.
        const size_t at = size_t(step.clip.GetImageData() - view.GetImageData());
        const int y0 = int(at / size_t(view.GetRowBytes()));
        const int x0 = int(at % size_t(view.GetRowBytes()) / pixelBytes);
        spans[size_t(step.level)].push_back({x0, x0 + step.clip.GetWidth(), y0, y0 + step.clip.GetHeight()});
    }
    for (std::vector<Span>& level : spans)
    {
        // Sorted by left edge, a span has to be compared only with those that start before its
        // right edge. Ends are exclusive, so spans that merely touch do not overlap. The gap walk
        // below relies on both results: with overlapping spans a gap's length could turn negative
        // and become a huge size_t.
        std::sort(level.begin(), level.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        for (size_t a = 0; a < level.size(); ++a)
            for (size_t b = a + 1; b < level.size() && level[b].x0 < level[a].x1; ++b)
                if (level[b].y0 < level[a].y1 && level[a].y0 < level[b].y1)
                    return false;
    }

    // Gaps that follow each other in memory (a row's end and the next row's start, empty rows) go as one fill.
    uint8_t* pending = base;
    size_t pendingBytes = 0;
    // Extends the pending run when the new bytes start right where it ends; otherwise writes the
    // run out and begins a new one at the given address. Calls must therefore come in rising
    // address order for gaps to merge.
    auto zero = [&](uint8_t* at, size_t bytes)
    {
        if (bytes == 0)
            return;
        if (pending + pendingBytes != at)
        {
            std::memset(pending, 0, pendingBytes);
            pending = at;
            pendingBytes = 0;
        }
        pendingBytes += bytes;
    };
    // Between two rows where an area starts or ends the gaps of every row are the same.
    std::vector<int> bands;
    std::vector<std::pair<int, int>> gaps;
    for (size_t level = 0; level < views.size(); ++level)
    {
        const ImageReference& view = views[level];
        // The edges 0 and the level's height are present even without areas, so an empty level is
        // a single band with one full-width gap. In a level 64 high, an area on rows 10 to 20
        // gives the edges 0, 10, 20, 64 and thus three bands.
        bands.assign({0, view.GetHeight()});
        for (const Span& span : spans[level])
            bands.insert(bands.end(), {span.y0, span.y1});
        std::sort(bands.begin(), bands.end());
        // Areas that share an edge would otherwise produce bands of no height.
        bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
        for (size_t band = 0; band + 1 < bands.size(); ++band)
        {
            const int top = bands[band];
            gaps.clear();
            int x = 0;
            // The spans are in order of x0, so x only moves right. In a level 100 wide, a span
            // from 10 to 30 leaves the gaps 0 to 10 and 30 to 100.
            for (const Span& span : spans[level])
                if (span.y0 <= top && top < span.y1)
                {
                    gaps.emplace_back(x, span.x0);
                    x = span.x1;
                }
            gaps.emplace_back(x, view.GetWidth());
            for (int y = top; y < bands[band + 1]; ++y)
            {
                uint8_t* row = view.GetImageData() + size_t(y) * size_t(view.GetRowBytes());
                for (const auto& [from, to] : gaps)
                    zero(row + size_t(from) * pixelBytes, size_t(to - from) * pixelBytes);
            }
        }
    }
    // The last run is still pending when the loops end, as the lambda writes a run only when a
    // later gap does not join it.
    std::memset(pending, 0, pendingBytes);
    return true;
}

// The pixels of every texture level, converted and scaled, into the atlas of fresh (unwritten) bytes: areas
// outside the blits are zeroed, and so is every area a blit would leave as it was.
void BlitTextures(Texture2D& atlas, const std::vector<PackEntry>& entries, const std::vector<size_t>& order,
                  int padding)
{
    // All steps are planned before the first blit, because the zeroing needs to know every area.
    std::vector<BlitStep> steps;
    for (size_t i : order)
        PlanBlits(atlas, entries[i], padding, steps);
    // A texture that is the atlas itself reads the atlas while it is being filled: that needs the whole
    // image zero from the start.
    bool readsAtlas = false;
    for (const PackEntry& entry : entries)
        readsAtlas = readsAtlas || entry.texture == &atlas;
    // When this is true the areas themselves still hold unwritten bytes, and each step below must
    // fill its own or zero it. When it is false nothing has been written yet, so the whole image
    // is cleared instead.
    const bool zeroedOutside = !readsAtlas && ZeroOutsideBlitAreas(atlas, steps);
    if (!zeroedOutside)
        std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    // Reused by the steps that need a conversion; each blits its result before the next one sets
    // the image again.
    Image scratch;
    for (const BlitStep& step : steps)
    {
        Texture2D& texture = *step.texture;
        ImageReference source;
        bool haveSource = texture.GetImageReference(source, 0, step.level);
        if (!haveSource)
        {
            // No view of the level (compressed or not in memory): the texture's own conversion of image 0
            // at the working size. Nothing is blitted when even that fails, so the area stays zero.
            scratch.SetImage(step.t, step.u, kTexFormatRGBA32, false);
            haveSource = texture.ExtractImage(scratch, 0);
            source = scratch;
        }
        if (!haveSource)
        {
            // The gap fill left this area out, and no blit will follow to write it.
            if (zeroedOutside)
                ZeroImage(step.clip);
            continue;
        }
        // Equal sizes need no filtering and use the copy mode; any other size is scaled
        // bilinearly.
        const bool sameSize = step.copyWidth == source.GetWidth() && step.copyHeight == source.GetHeight();
        const ImageBlitMode mode = sameSize ? kImageBlitCopy : kImageBlitBilinear;
        // A blit that leaves part of its area alone would expose unwritten bytes there, so the
        // area is cleared first.
        if (zeroedOutside && !BlitImageWritesWholeDestination(step.clip, source, mode))
            ZeroImage(step.clip);
        BlitImage(step.clip, source, mode);
    }
}
} // namespace

// Searches depth first, left before right, and splits the first free leaf that is large enough.
// For 64 x 64 with padding 2, a leaf of 100 x 70 has 36 and 6 to spare and is split at x + 66; its
// left half, 66 x 70, is split again at y + 66; the resulting 66 x 66 leaf has 2 to spare on each
// side and is taken.
TexturePackNode* TexturePackNode::Insert(bool alignTo4, float w, float h, float padding)
{
    // A node has both children or neither, so testing left alone tells an inner node from a leaf.
    if (left != nullptr)
    {
        if (TexturePackNode* taken = left->Insert(alignTo4, w, h, padding))
            return taken;
        return right->Insert(alignTo4, w, h, padding);
    }
    if (used)
        return nullptr;
    // With padding 2, a leaf 64 wide accepts a width of 62 (62.5 is not below 62) but refuses 63.
    if (width - padding + 0.5f < w || height - padding + 0.5f < h)
        return nullptr;
    const float dw = width - w;
    const float dh = height - h;
    // Spare room this small is given away with the leaf instead of being split into slivers.
    if ((dw <= 2.0f * padding && dh <= 2.0f * padding) || (alignTo4 && dw < 4.0f && dh < 4.0f))
    {
        used = true;
        return this;
    }
    int pw = int(w + padding);
    int ph = int(h + padding);
    // Only the second half's offset is rounded. With w + padding = 66 the first half stays 66 wide
    // and the second starts at 68, so the 2 texels between them belong to neither.
    if (alignTo4)
    {
        pw = RoundUpTo4(pw);
        ph = RoundUpTo4(ph);
    }
    left = std::make_unique<TexturePackNode>();
    right = std::make_unique<TexturePackNode>();
    if (dw > dh)
    {
        *left = {nullptr, nullptr, x, y, (x + w + padding) - x, (y + height) - y, false};
        *right = {nullptr, nullptr, x + float(pw), y, x + width - (x + float(pw)), (y + height) - y, false};
    }
    else
    {
        *left = {nullptr, nullptr, x, y, (x + width) - x, (y + h + padding) - y, false};
        *right = {nullptr, nullptr, x, y + float(ph), (x + width) - x, y + height - (y + float(ph)), false};
    }
    // The first half is just w + padding along the split side, so at most one more split, along
    // the other side, leads to a leaf that is taken.
    return left->Insert(alignTo4, w, h, padding);
}

// Position and size of the node itself are kept; PlaceTexturePackRects sets them anew for every
// try.
void TexturePackNode::Clear()
{
    DeleteChildren();
    used = false;
}

// Each child owns its own children, so resetting the two pointers frees everything below this
// node.
void TexturePackNode::DeleteChildren()
{
    left.reset();
    right.reset();
}

bool PlaceTexturePackRects(std::vector<TexturePackRect>& rects, int maximumSize, int padding, bool alignTo4,
                           int& outWidth, int& outHeight, bool& outShrunk, std::vector<size_t>& outOrder)
{
    const int m = maximumSize;
    std::vector<size_t>& order = outOrder;
    order.resize(rects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Computed in 64 bits, since two sides of 65536 would already overflow an int.
    auto area = [&](size_t i) { return (long long)rects[i].width * rects[i].height; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) > area(b); });

    long long sum = 0;
    for (size_t i = 0; i < rects.size(); ++i)
        sum += area(i);
    // A first guess from the bare area, without padding; growth below makes up for what it misses.
    // Three textures of 256 x 256 sum to 196608, whose root 443 gives W = 512, and 196608 / 512 =
    // 384 gives H = 512. W is at least 1, so the division holds for an empty list too.
    int W = std::min(m, NextPowerOfTwo((long long)std::floor(std::sqrt(double(sum)))));
    int H = std::min(m, NextPowerOfTwo(sum / W));

    outShrunk = false;
    TexturePackNode root;
    int shrinkRounds = 0;
    for (;;)
    {
        // Every try starts from an empty tree, because splits made for another atlas size or other
        // rectangles do not carry over.
        root.Clear();
        root.x = root.y = 0.0f;
        root.width = float(W);
        root.height = float(H);
        bool allFit = true;
        for (size_t i : order)
        {
            TexturePackRect& rect = rects[i];
            const TexturePackNode* leaf = root.Insert(alignTo4, float(rect.width), float(rect.height), float(padding));
            if (leaf == nullptr)
            {
                allFit = false;
                break;
            }
            // The leaf is copied by value, as the tree is cleared on the next try and gone when
            // this function returns.
            rect.x = leaf->x;
            rect.y = leaf->y;
            rect.leafWidth = leaf->width;
            rect.leafHeight = leaf->height;
        }
        if (allFit)
            break;
        // Every doubling is held at the maximum, so a maximum that is not a power of two is still reached
        // and the shrink rounds still run.
        if (W == m && H == m)
        {
            // Integer steps: 100 becomes 75, then 56. A rectangle with either side at 4 or less
            // keeps its size.
            for (TexturePackRect& rect : rects)
                if (rect.width > 4 && rect.height > 4)
                {
                    rect.width = rect.width * 3 / 4;
                    rect.height = rect.height * 3 / 4;
                }
            // Alignment serves block copies only, and shrunk rectangles can no longer use those.
            alignTo4 = false;
            outShrunk = true;
            ++shrinkRounds;
        }
        else if (W == m)
            H = std::min(H * 2, m);
        else if (H == m)
            W = std::min(W * 2, m);
        else if (W < H)
            W = std::min(W * 2, m);
        else
            H = std::min(H * 2, m);
        // On this way out outWidth and outHeight are not set, and the rectangles keep their shrunk
        // sizes.
        if (shrinkRounds >= kMaxShrinkRounds)
            return false;
    }
    outWidth = W;
    outHeight = H;
    return true;
}

bool PackDistinctTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures,
                          Rectf* outRects, int padding, int creationFlags)
{
    // Meets the lower limit PlaceTexturePackRects sets for its maximum.
    const int m = std::max(maximumSize, 8);
    const size_t n = size_t(std::max(count, 0));
    std::vector<TexturePackRect> rects(n);
    std::vector<PackEntry> entries(n);
    bool all16Bit = true, anyDXT5 = false, anyReduced = false, allDXT = true, anyMips = false, allMips = true;
    for (size_t i = 0; i < n; ++i)
    {
        Texture2D& texture = *textures[i];
        TexturePackRect& rect = rects[i];
        // Safe to keep as a pointer because rects got its final size above.
        entries[i] = {&texture, &rect};
        rect.width = texture.GetDataWidth();
        rect.height = texture.GetDataHeight();
        for (int* side : {&rect.width, &rect.height})
        {
            // Each side is halved on its own until it is within the maximum, so proportions can
            // change: with a maximum of 1024, 4096 x 512 becomes 1024 x 512.
            if (*side > m && *side >= 5)
            {
                int before = *side;
                *side /= 2;
                while (*side > m && before > 9)
                {
                    before = *side;
                    *side /= 2;
                }
                anyReduced = true;
            }
        }
        const TextureFormat format = texture.GetTextureFormat();
        all16Bit = all16Bit && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
        allDXT = allDXT && (format == kTexFormatDXT1 || format == kTexFormatDXT5);
        anyDXT5 = anyDXT5 || format == kTexFormatDXT5;
        anyMips = anyMips || texture.HasMipMap();
        allMips = allMips && texture.HasMipMap();
    }
    // Blocks can be copied only at their original size and only from DXT inputs. A single DXT5
    // input decides for DXT5, because DXT1 blocks can be expanded to it.
    int mode = anyReduced || !allDXT ? kCopyNone : anyDXT5 ? kCopyDXT5 : kCopyDXT1;
    if (anyMips && !allMips)
        mode = kCopyNone;

    int W = 0, H = 0;
    bool shrunk = false;
    std::vector<size_t> order;
    if (!PlaceTexturePackRects(rects, m, padding, mode != kCopyNone, W, H, shrunk, order))
        return false;
    // The blocks no longer match the shrunk rectangles, so the pixels must be scaled by blitting.
    if (shrunk)
        mode = kCopyNone;

    for (size_t i = 0; i < n; ++i)
    {
        const TexturePackRect& rect = rects[i];
        const float x = rect.x, y = rect.y;
        const float w = float(rect.width), h = float(rect.height);
        const float fw = float(W), fh = float(H);
        // Width and height are differences of normalised edges: in an atlas 512 wide, x = 128 and
        // w = 64 give 0.25 and 0.375 - 0.25 = 0.125.
        outRects[i] = Rectf{x / fw, y / fh, (w + x) / fw - x / fw, (h + y) / fh - y / fh};
    }

    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // The fallback for mixed inputs. Four bits per channel are kept only when every input has them
    // and the device supports one of the two orders, ARGB4444 being tried first.
    TextureFormat format = kTexFormatARGB32;
    if (mode == kCopyDXT1)
        format = kTexFormatDXT1;
    else if (mode == kCopyDXT5)
        format = kTexFormatDXT5;
    else if (all16Bit && caps.supportsTextureFormat[kTexFormatARGB4444])
        format = kTexFormatARGB4444;
    else if (all16Bit && caps.supportsTextureFormat[kTexFormatRGBA4444])
        format = kTexFormatRGBA4444;
    // The fresh fill of the first image would be overwritten at once: by zeros, or by zeros and blits.
    if (!atlas.InitImages(W, H, format,
                          (anyMips ? kTexture2DMipMaps : 0) | creationFlags | kTexture2DCallerWritesFirstImage, 1))
        return false;
    // Without image memory there is nothing to fill, but the rectangles are valid, so this counts
    // as success.
    if (atlas.GetRawImageData() == nullptr)
        return true;

    if (mode != kCopyNone)
    {
        // InitImages was told that the caller writes the first image. Blocks cover only the
        // leaves, so everything else has to be zeroed here.
        std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));
        for (size_t i : order)
            CopyBlocks(atlas, entries[i], format, W, H);
    }
    else
        BlitTextures(atlas, entries, order, padding);
    return true;
}

bool PackTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects,
                  int padding, bool apply, bool makeNoLongerReadable)
{
    // A device maximum of 0 or less sets no cap.
    const int deviceMaximum = GetGraphicsCaps().maxTextureSize;
    if (deviceMaximum > 0)
        maximumSize = std::min(maximumSize, deviceMaximum);

    std::vector<Texture2D*> distinct;
    // Maps each input to its slot in distinct, with -1 for null. The inputs A, null, B, A give 0,
    // -1, 1, 0.
    std::vector<int> distinctIndex(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = textures[i];
        if (texture == nullptr)
        {
            outRects[i] = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
            continue;
        }
        auto found = std::find(distinct.begin(), distinct.end(), texture);
        // Taken before push_back, which may invalidate found. For a new texture found is the end,
        // so the difference is already the slot it is about to get.
        distinctIndex[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(texture);
    }
    // With null inputs only, the atlas is not initialised again, but the apply step below still
    // runs.
    if (!distinct.empty())
    {
        // Results go to a local array first, so a failure leaves the callers' rectangles for
        // non-null inputs untouched.
        std::vector<Rectf> rects(distinct.size(), Rectf{0.0f, 0.0f, 0.0f, 0.0f});
        if (!PackDistinctTextures(atlas, maximumSize, int(distinct.size()), distinct.data(), rects.data(), padding,
                                  apply ? 0 : kTexture2DKeepGpuImages))
            return false;
        for (int i = 0; i < count; ++i)
            if (distinctIndex[size_t(i)] >= 0)
                outRects[i] = rects[size_t(distinctIndex[size_t(i)])];
    }
    if (apply)
    {
        // The rebuild needs pixels it can average, so block-compressed atlases keep the levels
        // that were copied.
        if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RebuildMipmaps();
        // Set before OnAfterLoad, so that call already sees the final readable state.
        if (makeNoLongerReadable)
            atlas.SetIsReadable(false);
        atlas.OnAfterLoad(0);
    }
    return true;
}
