// Handles, the device, buffers, textures, drawables, state objects and the framework bundle.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "Platform/MetalShim/MetalShimObjects.h"
#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
// Larger buffers and textures are refused rather than allowed to exhaust the machine.
constexpr uint64_t kMaxBufferLength = uint64_t(1) << 30;
// Compared with the sum over every level, slice, depth plane and sample of one texture, not with a
// single level. A total of exactly this size is still accepted.
constexpr uint64_t kMaxTextureBytes = uint64_t(2) << 30;
// The aligned new in newBufferWithBytes and the aligned delete in ~MetalBufferObject must both use
// this same value, because C++ requires memory from an aligned new to be freed with the same
// alignment.
constexpr size_t kBufferAlignment = 64;

// Rounds up, so a partly filled block counts as a whole one: 5 pixels in blocks of 4 give (5 + 3)
// / 4 = 2, and 8 pixels give 11 / 4 = 2. The divisor must not be 0.
uint64_t DivideUp(uint64_t value, uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Length of a full mip chain down to size 1, halving and rounding down: 5 goes 5, 2, 1 and gives
// 3, while 256 gives 9. For 0 or 1 the loop does not run and the result is 1.
uint64_t LevelCountFor(uint64_t largest)
{
    uint64_t count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}
} // namespace

MetalShimObject::~MetalShimObject() = default;

// An object is born with a count of 1, which belongs to whoever made it. The delete goes through
// the virtual destructor, so derived objects free their own members too. After this call the
// caller must not touch the object unless it holds another reference.
void MetalShimObject::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The release half publishes this thread's writes to the object and the acquire half lets the
    // deleting thread see those of the others.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

MetalHandle::MetalHandle(const MetalHandle& other) : m_Object(other.m_Object)
{
    if (m_Object)
        m_Object->Retain();
}

// The reference changes hands without touching the count. Clearing the source matters, since its
// destructor would otherwise release a reference it no longer owns.
MetalHandle::MetalHandle(MetalHandle&& other) noexcept : m_Object(other.m_Object)
{
    other.m_Object = nullptr;
}

MetalHandle& MetalHandle::operator=(const MetalHandle& other)
{
    // Retain comes before Release so that assigning a handle to itself, or to another handle of
    // the same object, takes the count 1, 2, 1 rather than down to 0 with a delete in between.
    if (other.m_Object)
        other.m_Object->Retain();
    // The member is switched over before the old object is released, so a destructor run by that
    // Release never finds this handle still pointing at the dying object.
    MetalShimObject* old = m_Object;
    m_Object = other.m_Object;
    if (old)
        old->Release();
    return *this;
}

MetalHandle& MetalHandle::operator=(MetalHandle&& other) noexcept
{
    // Without this test a self-move would null the handle through other and then release the
    // object it still wanted.
    if (this != &other)
    {
        MetalShimObject* old = m_Object;
        m_Object = other.m_Object;
        other.m_Object = nullptr;
        if (old)
            old->Release();
    }
    return *this;
}

MetalHandle::~MetalHandle()
{
    if (m_Object)
        m_Object->Release();
}

std::string MetalShimFormat(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer and always terminates it, so a longer message is cut
    // to 1023 characters.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Only logs. The caller still has to return its own null handle or false after reporting.
void MetalShimReportError(const std::string& text)
{
    LogEngineMessage(("MetalShim: " + text).c_str(), 0, "", 0, kLogError, 0);
}

// Device.

MetalDeviceObject& MetalSharedDeviceObject()
{
    // Never destroyed: objects of the layer count their creations on it until the process ends.
    static MetalDeviceObject* device = new MetalDeviceObject();
    // The reference the object was created with is never given back, so the handles that come and
    // go cannot bring the count to 0. Initialisation of a local static runs once even when several
    // threads make the first call together.
    return *device;
}

MetalDevice MetalCreateSystemDefaultDevice()
{
    MetalDeviceObject& device = MetalSharedDeviceObject();
    // The handle returned below releases one reference when it dies, so one is taken for it here.
    // Without this, each dropped handle would eat into the reference that keeps the shared device
    // alive.
    device.Retain();
    return MetalAdoptHandle<MetalDevice>(&device);
}

std::string MetalDevice::name() const
{
    return m_Object ? "Kavra MetalShim (CPU)" : "";
}

uint64_t MetalDevice::shimCreationCount(MetalObjectKind kind) const
{
    const MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    // Count is the number of kinds and not a kind itself, so it is refused along with anything
    // above it before the value is used as an index.
    if (!device || kind >= MetalObjectKind::Count)
        return 0;
    // Relaxed order is enough for a tally, but it means that seeing a new count says nothing about
    // whether other memory written by the creating thread is visible yet.
    return device->created[static_cast<size_t>(kind)].load(std::memory_order_relaxed);
}

void MetalDevice::shimSetSourceChecker(MetalSourceChecker checker)
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return;
    // The checker is replaced under this mutex, so code that reads or copies it must take the same
    // lock. Passing an empty function removes the current checker.
    std::lock_guard<std::mutex> lock(device->checkerMutex);
    device->checker = std::move(checker);
}

MetalCommandQueue MetalDevice::newCommandQueue()
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    device->CountCreation(MetalObjectKind::CommandQueue);
    return MetalAdoptHandle<MetalCommandQueue>(new MetalCommandQueueObject());
}

// Buffers.

MetalBufferObject::~MetalBufferObject()
{
    ::operator delete[](data, std::align_val_t(kBufferAlignment));
}

// The null pointer is what asks newBufferWithBytes for zero-filled memory, so both ways of making
// a buffer share its length check, allocation and counting.
MetalBuffer MetalDevice::newBufferWithLength(uint64_t length, MetalResourceOptions options)
{
    return newBufferWithBytes(nullptr, length, options);
}

MetalBuffer MetalDevice::newBufferWithBytes(const void* bytes, uint64_t length, MetalResourceOptions)
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    // Both ends are inclusive: 1 byte and exactly 1 GiB are accepted, 0 and 1 GiB + 1 are refused.
    if (length == 0 || length > kMaxBufferLength)
    {
        MetalShimReportError(MetalShimFormat("newBuffer: length %llu is outside 1..%llu bytes",
                                             (unsigned long long)length, (unsigned long long)kMaxBufferLength));
        return {};
    }
    // The nothrow form returns null when memory runs out, which turns the failure into a logged
    // error and a null handle instead of an exception.
    uint8_t* data = static_cast<uint8_t*>(
        ::operator new[](length, std::align_val_t(kBufferAlignment), std::nothrow));
    if (!data)
    {
        MetalShimReportError(MetalShimFormat("newBuffer: out of memory for %llu bytes", (unsigned long long)length));
        return {};
    }
    // Memory from new[] starts out uninitialised, so without the memset a buffer made from a
    // length alone would show leftover bytes. When bytes is given, it must hold at least length
    // bytes.
    if (bytes)
        std::memcpy(data, bytes, length);
    else
        std::memset(data, 0, length);
    MetalBufferObject* buffer = new MetalBufferObject();
    buffer->data = data;
    buffer->length = length;
    // Counted only once the buffer exists, so refused requests do not show up in
    // shimCreationCount.
    device->CountCreation(MetalObjectKind::Buffer);
    return MetalAdoptHandle<MetalBuffer>(buffer);
}

// The pointer is borrowed from the buffer object, which frees the memory when its last handle
// goes. Keep a handle for as long as the pointer is in use.
void* MetalBuffer::contents() const
{
    const MetalBufferObject* buffer = MetalObjectOf<MetalBufferObject>(*this);
    return buffer ? buffer->data : nullptr;
}

uint64_t MetalBuffer::length() const
{
    const MetalBufferObject* buffer = MetalObjectOf<MetalBufferObject>(*this);
    return buffer ? buffer->length : 0;
}

// The label is stored on the shared object, so every copy of this handle sees the change. On a
// null handle the call does nothing.
void MetalBuffer::setLabel(const std::string& label)
{
    if (MetalBufferObject* buffer = MetalObjectOf<MetalBufferObject>(*this))
        buffer->label = label;
}

std::string MetalBuffer::label() const
{
    const MetalBufferObject* buffer = MetalObjectOf<MetalBufferObject>(*this);
    return buffer ? buffer->label : std::string();
}

// Textures.

MetalTextureDescriptor MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(MetalPixelFormat format,
                                                                                  uint64_t width, uint64_t height,
                                                                                  bool mipmapped)
{
    // Nothing is checked here. A zero or oversized width is only refused when the descriptor
    // reaches newTextureWithDescriptor.
    MetalTextureDescriptor descriptor;
    descriptor.textureType = MetalTextureType::Type2D;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.depth = 1;
    // The longer side decides the chain: 640x480 gives 10 levels, and the shorter side simply
    // stays at 1 once it gets there.
    descriptor.mipmapLevelCount = mipmapped ? LevelCountFor(std::max(width, height)) : 1;
    return descriptor;
}

namespace
{
// Why a descriptor cannot make a texture; empty when it can.
std::string CheckTextureDescriptor(const MetalTextureDescriptor& d, const MetalPixelFormatInfo* info)
{
    // The %llu specifier expects unsigned long long, while uint64_t may be a different type of the
    // same size on some platforms. Arguments to a variadic function are not converted, so each one
    // is cast.
    const auto u = [](uint64_t v) { return (unsigned long long)v; };
    // Must come first, because the later checks read through info.
    if (!info)
        return MetalShimFormat("unknown pixel format %u", unsigned(d.pixelFormat));
    if (d.width == 0 || d.height == 0 || d.depth == 0)
        return MetalShimFormat("size %llux%llux%llu is empty", u(d.width), u(d.height), u(d.depth));
    // Depth is left out here because its limit depends on the texture type and is tested further
    // down.
    if (d.width > kMetalMaxTextureSize || d.height > kMetalMaxTextureSize)
        return MetalShimFormat("size %llux%llu exceeds %llu pixels", u(d.width), u(d.height), u(kMetalMaxTextureSize));
    const bool is3D = d.textureType == MetalTextureType::Type3D;
    const bool multisample = d.textureType == MetalTextureType::Type2DMultisample;
    switch (d.textureType)
    {
    case MetalTextureType::Type2D:
    case MetalTextureType::Type2DMultisample:
    case MetalTextureType::TypeCube:
    case MetalTextureType::Type3D:
        break;
    default:
        return MetalShimFormat("texture type %u is not supported", unsigned(d.textureType));
    }
    if (d.arrayLength != 1)
        return MetalShimFormat("array length %llu is not supported", u(d.arrayLength));
    // A 3D texture may have from 1 plane up to the limit, every other type exactly 1. Zero has
    // already been refused above.
    if (is3D ? d.depth > kMetalMaxTextureDepth : d.depth != 1)
        return MetalShimFormat("depth %llu does not fit the texture type", u(d.depth));
    if (d.textureType == MetalTextureType::TypeCube && d.width != d.height)
        return MetalShimFormat("cube faces of %llux%llu are not square", u(d.width), u(d.height));
    // A multisample type may have 1, 2 or 4 samples, so 3 and 8 are refused. Every other type must
    // have exactly 1.
    if (multisample ? (d.sampleCount != 1 && d.sampleCount != 2 && d.sampleCount != 4) : d.sampleCount != 1)
        return MetalShimFormat("sample count %llu does not fit the texture type", u(d.sampleCount));
    if (info->compressed && (is3D || multisample))
        return MetalShimFormat("compressed format %s cannot be a 3D or multisample texture", info->name);
    if ((info->depth || info->stencil) && is3D)
        return MetalShimFormat("format %s cannot be a 3D texture", info->name);
    // Depth counts towards the chain only for 3D: a 3D texture of 4x4x16 may have 5 levels, where
    // 4x4 alone would allow 3. Multisample textures have a single level.
    const uint64_t allowed = multisample ? 1 : LevelCountFor(std::max({d.width, d.height, is3D ? d.depth : 1}));
    if (d.mipmapLevelCount == 0 || d.mipmapLevelCount > allowed)
        return MetalShimFormat("%llu mip levels for %llux%llux%llu (at most %llu)", u(d.mipmapLevelCount), u(d.width),
                               u(d.height), u(d.depth), u(allowed));
    return {};
}
} // namespace

// The order is check, compute every level's size, compare the total with the limit, allocate,
// count. An oversized request is therefore turned down before any pixel memory is taken.
MetalTexture MetalDevice::newTextureWithDescriptor(const MetalTextureDescriptor& descriptor)
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    const MetalPixelFormatInfo* info = MetalGetPixelFormatInfo(descriptor.pixelFormat);
    const std::string problem = CheckTextureDescriptor(descriptor, info);
    if (!problem.empty())
    {
        MetalShimReportError("newTextureWithDescriptor: " + problem);
        return {};
    }
    MetalTextureObject* texture = new MetalTextureObject();
    // The handle takes ownership at once, so each early return below destroys the half-built
    // texture without a delete of its own.
    MetalTexture handle = MetalAdoptHandle<MetalTexture>(texture);
    texture->descriptor = descriptor;
    // AccessRegion dereferences this without a null test. It relies on CheckTextureDescriptor
    // having refused a format with no info.
    texture->info = info;
    // Cube faces are stored as six slices, which is why the slice argument of the region calls
    // runs from 0 to 5 for a cube and is 0 for the other types.
    texture->slices = descriptor.textureType == MetalTextureType::TypeCube ? 6 : 1;
    const bool is3D = descriptor.textureType == MetalTextureType::Type3D;
    uint64_t total = 0;
    texture->levels.resize(descriptor.mipmapLevelCount);
    for (uint64_t i = 0; i < descriptor.mipmapLevelCount; ++i)
    {
        MetalTextureLevel& level = texture->levels[i];
        // Each level halves and rounds down but never goes below 1: a 10x3 texture has 2x1 at
        // level 2, since 10 >> 2 is 2 and 3 >> 2 is 0.
        level.width = std::max<uint64_t>(1, descriptor.width >> i);
        level.height = std::max<uint64_t>(1, descriptor.height >> i);
        level.depth = is3D ? std::max<uint64_t>(1, descriptor.depth >> i) : 1;
        // Storage is counted in whole blocks with a floor per format. With 4x4 blocks a 1x1 level
        // still takes one block, and a format whose minimum is 2x2 blocks takes four.
        level.blocksWide = std::max<uint64_t>(DivideUp(level.width, info->blockWidth), info->minBlocksWide);
        level.blocksHigh = std::max<uint64_t>(DivideUp(level.height, info->blockHeight), info->minBlocksHigh);
        level.rowBytes = level.blocksWide * info->bytesPerBlock;
        level.imageBytes = level.rowBytes * level.blocksHigh;
        // imageBytes covers one plane of one slice and one sample, so the total multiplies by all
        // three. The allocation below must use the same product for the limit to mean anything.
        total += level.imageBytes * level.depth * texture->slices * descriptor.sampleCount;
    }
    if (total > kMaxTextureBytes)
    {
        MetalShimReportError(MetalShimFormat("newTextureWithDescriptor: %llu bytes exceed the %llu-byte limit",
                                             (unsigned long long)total, (unsigned long long)kMaxTextureBytes));
        return {};
    }
    // Filling a vector throws when memory runs out. It is caught here so that the caller gets a
    // null handle as for any other refusal, and the levels already filled are freed with the
    // texture.
    try
    {
        for (MetalTextureLevel& level : texture->levels)
            level.bytes.assign(level.imageBytes * level.depth * texture->slices * descriptor.sampleCount, 0);
    }
    catch (const std::bad_alloc&)
    {
        MetalShimReportError(MetalShimFormat("newTextureWithDescriptor: out of memory for %llu bytes",
                                             (unsigned long long)total));
        return {};
    }
    device->CountCreation(MetalObjectKind::Texture);
    return handle;
}

namespace
{
// Copies a region between a texture plane set and caller memory (write = into the texture). Checks
// everything first; false (with the error reported) when the access is refused.
bool AccessRegion(MetalTextureObject& texture, const char* message, const MetalRegion& region, uint64_t levelIndex,
                  uint64_t slice, uint64_t sample, uint8_t* memory, uint64_t bytesPerRow, uint64_t bytesPerImage,
                  bool write)
{
    const auto u = [](uint64_t v) { return (unsigned long long)v; };
    // Always returns false, so each check can report and leave in one return statement.
    const auto refuse = [&](const std::string& why) {
        MetalShimReportError(std::string(message) + ": " + why);
        return false;
    };
    const MetalPixelFormatInfo& info = *texture.info;
    if (levelIndex >= texture.levels.size())
        return refuse(MetalShimFormat("level %llu of a texture with %llu levels", u(levelIndex), u(texture.levels.size())));
    if (slice >= texture.slices)
        return refuse(MetalShimFormat("slice %llu of a texture with %llu slices", u(slice), u(texture.slices)));
    const MetalTextureLevel& level = texture.levels[levelIndex];
    const MetalOrigin& o = region.origin;
    const MetalSize& s = region.size;
    // Level and slice have been checked by now, but position, pointer and strides have not: an
    // empty region succeeds even with null memory or an origin outside the level.
    if (s.width == 0 || s.height == 0 || s.depth == 0)
        return true; // nothing to move
    // Written with subtraction because origin plus size could wrap around: x = 2^64 - 1 with width
    // 2 would add up to 1 and seem to fit. Testing o.x > level.width first keeps the subtraction
    // from going below zero.
    if (o.x > level.width || s.width > level.width - o.x || o.y > level.height || s.height > level.height - o.y ||
        o.z > level.depth || s.depth > level.depth - o.z)
        return refuse(MetalShimFormat("region (%llu, %llu, %llu) %llux%llux%llu is outside level %llu (%llux%llux%llu)",
                                      u(o.x), u(o.y), u(o.z), u(s.width), u(s.height), u(s.depth), u(levelIndex),
                                      u(level.width), u(level.height), u(level.depth)));
    if (!memory)
        return refuse("no bytes given");
    // For uncompressed formats a pixel is treated as a block, so the region's numbers are used as
    // they are. Compressed formats replace all four below.
    uint64_t firstBlockX = o.x, firstBlockY = o.y, blocksWide = s.width, blocksHigh = s.height;
    if (info.compressed)
    {
        const bool wholeLevel = o.x == 0 && o.y == 0 && s.width == level.width && s.height == level.height;
        // A minimum of more than one block marks the formats whose levels may only be moved in one
        // piece.
        if (info.minBlocksWide > 1 && !wholeLevel)
            return refuse(MetalShimFormat("%s levels are written and read whole", info.name));
        // The start must lie on a block edge, and the width must be whole blocks unless the region
        // runs to the level's edge. With 4-pixel blocks on a 10-wide level, x = 8 with width 2
        // passes because it ends at 10, while x = 4 with width 2 is refused.
        const bool alignedX = o.x % info.blockWidth == 0 && (s.width % info.blockWidth == 0 || o.x + s.width == level.width);
        const bool alignedY = o.y % info.blockHeight == 0 && (s.height % info.blockHeight == 0 || o.y + s.height == level.height);
        if (!alignedX || !alignedY)
            return refuse(MetalShimFormat("region is not aligned to the %ux%u blocks of %s", info.blockWidth,
                                          info.blockHeight, info.name));
        firstBlockX = o.x / info.blockWidth;
        firstBlockY = o.y / info.blockHeight;
        // A whole level uses the stored block count, which includes the format's minimum. Dividing
        // the pixel size would give too few blocks for the small levels where that minimum
        // applies.
        blocksWide = wholeLevel ? level.blocksWide : DivideUp(s.width, info.blockWidth);
        blocksHigh = wholeLevel ? level.blocksHigh : DivideUp(s.height, info.blockHeight);
    }
    const uint64_t rowLength = blocksWide * info.bytesPerBlock;
    // Zero is filled in only for the formats that move whole levels. For the others it stays 0 and
    // is refused by the next check.
    if (bytesPerRow == 0 && info.minBlocksWide > 1)
        bytesPerRow = rowLength;
    if (bytesPerRow < rowLength)
        return refuse(MetalShimFormat("%llu bytes per row, %llu needed", u(bytesPerRow), u(rowLength)));
    const uint64_t imageLength = bytesPerRow * blocksHigh;
    // With a single plane the image stride is never used to step, so 0 can stand for the tight
    // size. For several planes a 0 is refused below unless the format has a block minimum.
    if (bytesPerImage == 0 && (s.depth == 1 || info.minBlocksWide > 1))
        bytesPerImage = imageLength;
    if (bytesPerImage < imageLength)
        return refuse(MetalShimFormat("%llu bytes per image, %llu needed", u(bytesPerImage), u(imageLength)));
    for (uint64_t z = 0; z < s.depth; ++z)
    {
        // From here on nothing can be refused, so a call either moves the whole region or leaves
        // both sides untouched.
        uint8_t* plane = texture.Plane(levelIndex, slice, o.z + z, sample);
        for (uint64_t row = 0; row < blocksHigh; ++row)
        {
            // The two sides step by different strides: the texture by its own rowBytes, the
            // caller's memory by bytesPerRow. At 4 bytes per pixel on an 8-wide level, a region at
            // x = 2, y = 1 starts at 1 * 32 + 2 * 4 = 40.
            uint8_t* stored = plane + (firstBlockY + row) * level.rowBytes + firstBlockX * info.bytesPerBlock;
            // Only rowLength bytes of each row are copied, so padding between rows in the caller's
            // memory is neither read nor overwritten.
            uint8_t* outside = memory + z * bytesPerImage + row * bytesPerRow;
            if (write)
                std::memcpy(stored, outside, rowLength);
            else
                std::memcpy(outside, stored, rowLength);
        }
    }
    return true;
}

// True means refused and already reported, so callers just return. The sample count decides and
// not the type, so a multisample texture made with one sample gets through.
bool RefuseMultisample(const MetalTextureObject& texture, const char* message)
{
    if (texture.descriptor.sampleCount == 1)
        return false;
    MetalShimReportError(std::string(message) + ": multisample textures are not reached from the CPU");
    return true;
}
} // namespace

void MetalTexture::replaceRegion(const MetalRegion& region, uint64_t mipmapLevel, const void* bytes,
                                 uint64_t bytesPerRow)
{
    // The image stride of 0 suits a region one plane deep. Deeper regions need the longer overload
    // with a real stride.
    replaceRegion(region, mipmapLevel, 0, bytes, bytesPerRow, 0);
}

void MetalTexture::replaceRegion(const MetalRegion& region, uint64_t mipmapLevel, uint64_t slice, const void* bytes,
                                 uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(*this);
    if (!texture || RefuseMultisample(*texture, "replaceRegion"))
        return;
    // AccessRegion takes one non-const pointer for both directions. Casting const away is sound
    // here because with write set to true it only reads from that memory.
    AccessRegion(*texture, "replaceRegion", region, mipmapLevel, slice, 0,
                 const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)), bytesPerRow, bytesPerImage, true);
}

void MetalTexture::getBytes(void* bytes, uint64_t bytesPerRow, const MetalRegion& region, uint64_t mipmapLevel) const
{
    getBytes(bytes, bytesPerRow, 0, region, mipmapLevel, 0);
}

void MetalTexture::getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MetalRegion& region,
                            uint64_t mipmapLevel, uint64_t slice) const
{
    MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(*this);
    if (!texture || RefuseMultisample(*texture, "getBytes"))
        return;
    AccessRegion(*texture, "getBytes", region, mipmapLevel, slice, 0, static_cast<uint8_t*>(bytes), bytesPerRow,
                 bytesPerImage, false);
}

void MetalTexture::shimReplaceSample(const MetalRegion& region, uint64_t sample, const void* bytes,
                                     uint64_t bytesPerRow)
{
    MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(*this);
    if (!texture)
        return;
    // AccessRegion does not check the sample index, so it has to be checked before the call or the
    // copy would land outside the level's storage.
    if (sample >= texture->descriptor.sampleCount)
    {
        MetalShimReportError(MetalShimFormat("shimReplaceSample: sample %llu of %llu", (unsigned long long)sample,
                                             (unsigned long long)texture->descriptor.sampleCount));
        return;
    }
    AccessRegion(*texture, "shimReplaceSample", region, 0, 0, sample,
                 const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)), bytesPerRow, 0, true);
}

void MetalTexture::shimGetSample(void* bytes, uint64_t bytesPerRow, const MetalRegion& region, uint64_t sample) const
{
    MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(*this);
    if (!texture)
        return;
    // The same guard as in shimReplaceSample, needed here because an index past the last sample
    // would read beyond the level's bytes.
    if (sample >= texture->descriptor.sampleCount)
    {
        MetalShimReportError(MetalShimFormat("shimGetSample: sample %llu of %llu", (unsigned long long)sample,
                                             (unsigned long long)texture->descriptor.sampleCount));
        return;
    }
    AccessRegion(*texture, "shimGetSample", region, 0, 0, sample, static_cast<uint8_t*>(bytes), bytesPerRow, 0, false);
}

// Each use expands to a complete getter, which is why the lines below carry no semicolon. The
// expression is evaluated where texture is in scope, and only when it is not null; a null handle
// answers type{}, which is 0 for the numbers and an empty string for the label.
#define TEXTURE_PROPERTY(type, name, expression)                                                                      \
    type MetalTexture::name() const                                                                                   \
    {                                                                                                                 \
        const MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(*this);                                 \
        return texture ? expression : type{};                                                                         \
    }
TEXTURE_PROPERTY(MetalPixelFormat, pixelFormat, texture->descriptor.pixelFormat)
TEXTURE_PROPERTY(MetalTextureType, textureType, texture->descriptor.textureType)
TEXTURE_PROPERTY(uint64_t, width, texture->descriptor.width)
TEXTURE_PROPERTY(uint64_t, height, texture->descriptor.height)
TEXTURE_PROPERTY(uint64_t, depth, texture->descriptor.depth)
TEXTURE_PROPERTY(uint64_t, sampleCount, texture->descriptor.sampleCount)
TEXTURE_PROPERTY(uint64_t, mipmapLevelCount, texture->descriptor.mipmapLevelCount)
TEXTURE_PROPERTY(uint64_t, arrayLength, texture->descriptor.arrayLength)
TEXTURE_PROPERTY(std::string, label, texture->label)
#undef TEXTURE_PROPERTY

void MetalTexture::setLabel(const std::string& label)
{
    if (MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(*this))
        texture->label = label;
}

// Drawables.

MetalDrawable MetalDrawable::WithTexture(const MetalTexture& texture)
{
    MetalDrawableObject* drawable = new MetalDrawableObject();
    // The drawable holds its own strong reference, so the texture lives at least as long as the
    // drawable. No device is involved and no creation is counted.
    drawable->texture = texture;
    return MetalAdoptHandle<MetalDrawable>(drawable);
}

MetalTexture MetalDrawable::texture() const
{
    const MetalDrawableObject* drawable = MetalObjectOf<MetalDrawableObject>(*this);
    return drawable ? drawable->texture : MetalTexture();
}

// The acquire load means that a thread which sees a present counted by a release increment also
// sees what the counting thread wrote before it.
uint64_t MetalDrawable::shimPresentCount() const
{
    const MetalDrawableObject* drawable = MetalObjectOf<MetalDrawableObject>(*this);
    return drawable ? drawable->presents.load(std::memory_order_acquire) : 0;
}

// Depth-stencil and sampler states.

MetalDepthStencilState MetalDevice::newDepthStencilStateWithDescriptor(const MetalDepthStencilDescriptor& descriptor)
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    MetalDepthStencilStateObject* state = new MetalDepthStencilStateObject();
    // The state keeps a copy, so changing the caller's descriptor afterwards has no effect on it.
    // The values are stored without any check.
    state->descriptor = descriptor;
    device->CountCreation(MetalObjectKind::DepthStencilState);
    return MetalAdoptHandle<MetalDepthStencilState>(state);
}

std::string MetalDepthStencilState::label() const
{
    const MetalDepthStencilStateObject* state = MetalObjectOf<MetalDepthStencilStateObject>(*this);
    return state ? state->descriptor.label : std::string();
}

// Returns a copy, so editing the result does not alter the state. A null handle gives a default
// descriptor, which cannot be told apart from a state made with the defaults.
MetalDepthStencilDescriptor MetalDepthStencilState::shimDescriptor() const
{
    const MetalDepthStencilStateObject* state = MetalObjectOf<MetalDepthStencilStateObject>(*this);
    return state ? state->descriptor : MetalDepthStencilDescriptor();
}

MetalSamplerState MetalDevice::newSamplerStateWithDescriptor(const MetalSamplerDescriptor& descriptor)
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    // Both ends are allowed: 1 and 16 pass, 0 and 17 are refused. The test runs before anything is
    // allocated, so there is nothing to give back on refusal.
    if (descriptor.maxAnisotropy < 1 || descriptor.maxAnisotropy > 16)
    {
        MetalShimReportError(MetalShimFormat("newSamplerStateWithDescriptor: max anisotropy %llu is outside 1..16",
                                             (unsigned long long)descriptor.maxAnisotropy));
        return {};
    }
    MetalSamplerStateObject* state = new MetalSamplerStateObject();
    state->descriptor = descriptor;
    device->CountCreation(MetalObjectKind::SamplerState);
    return MetalAdoptHandle<MetalSamplerState>(state);
}

std::string MetalSamplerState::label() const
{
    const MetalSamplerStateObject* state = MetalObjectOf<MetalSamplerStateObject>(*this);
    return state ? state->descriptor.label : std::string();
}

MetalSamplerDescriptor MetalSamplerState::shimDescriptor() const
{
    const MetalSamplerStateObject* state = MetalObjectOf<MetalSamplerStateObject>(*this);
    return state ? state->descriptor : MetalSamplerDescriptor();
}

// The framework bundle.

MetalBundle& MetalBundle::Shared()
{
    static MetalBundle bundle;
    return bundle;
}

MetalClass MetalBundle::classNamed(const std::string& name) const
{
    // MetalClass keeps the bare pointer it is given, so these strings must last as long as the
    // process does, as literals do.
    static const char* const kClasses[] = {
        "MTLDepthStencilDescriptor",
        "MTLStencilDescriptor",
        "MTLRenderPipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor",
        "MTLRenderPassDescriptor",
        "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor",
        "MTLRenderPassDepthAttachmentDescriptor",
        "MTLRenderPassStencilAttachmentDescriptor",
        "MTLSamplerDescriptor",
        "MTLVertexDescriptor",
        "MTLVertexAttributeDescriptor",
        "MTLVertexBufferLayoutDescriptor",
        "MTLTextureDescriptor",
    };
    // The match is exact, including case. The result is built from the table's pointer and not
    // from name, because MetalClass compares pointers: two lookups of the same name come out
    // equal, and the result outlives the string that was asked for.
    for (const char* known : kClasses)
        if (name == known)
            return MetalClass(known);
    // An unknown name is not reported. The class returned tests false and its name() is an empty
    // string.
    return MetalClass();
}
