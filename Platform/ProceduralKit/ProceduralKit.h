#pragma once

// The procedural-texture kit: packages of small deterministic image graphs, a linker that reshapes and
// selects their outputs into linked data, and an engine that computes the selected outputs of linked data
// into pixel buffers. Plain C++ with a C-style interface; nothing here depends on the engine.
//
// Engine side: a context (API version 0x10003) carries the callbacks (allocation, output completed,
// budget raise, input-image lock and unlock); handles are made from linked data on a context. Inputs are
// enumerated by index; values and outputs are pushed, then one synchronous start computes every pushed
// output and hands each through the output-completed callback before it returns.
//
// Linker side: a linker context (API version 0x10001, target 19) carries the UID-collision callback; a
// linker handle takes pushed packages, creates shuffled outputs, sets constant inputs, selects outputs and
// links them into linked data that the handle owns until it is released or links again.
//
// Every operation returns 0 or one of the error numbers below and leaves its outputs untouched on
// failure. Formats: PackageFormat.h. Nothing here is thread-safe; one context and its handles belong to
// one thread at a time.

#include <cstddef>
#include <cstdint>

enum SubstanceError : unsigned
{
    kSubstanceOk = 0,
    kSubstanceErrorNullArgument = 1,     // a required pointer is null
    kSubstanceErrorBadVersion = 2,       // API version (or linker target) not served
    kSubstanceErrorBadSignature = 3,     // the bytes do not start with the container signature
    kSubstanceErrorTruncated = 4,        // the container ends before its header or records do
    kSubstanceErrorCorrupt = 5,          // a field out of range, a bad reference, trailing bytes
    kSubstanceErrorSizeMismatch = 6,     // the size argument differs from the container's own size
    kSubstanceErrorOutOfMemory = 7,      // an allocation (through the allocation callback) failed
    kSubstanceErrorUnknownUID = 8,       // no input or output has this UID
    kSubstanceErrorIndexOutOfRange = 9,  // past the last input or output
    kSubstanceErrorTypeMismatch = 10,    // the value's type is not the input's
    kSubstanceErrorBadFlags = 11,        // push flags other than the documented ones
    kSubstanceErrorBadFormat = 12,       // pixel format or descriptor kind not served
    kSubstanceErrorNoResult = 13,        // the output was not computed by the last start (or was taken)
    kSubstanceErrorBadCallbackKind = 14, // callback kind not served by this context
    kSubstanceErrorBadMode = 15,         // start, select or get-output mode not served
    kSubstanceErrorKindMismatch = 16,    // linked data pushed to a linker, or a package given to a handle
    kSubstanceErrorHandlesAlive = 17,    // a context released while handles made on it still exist
    kSubstanceErrorNothingPushed = 18,   // link without a pushed package
    kSubstanceErrorUIDsExhausted = 19,   // no free 32-bit UID left for a renamed or new output
};

constexpr unsigned kSubstanceEngineVersion = 0x10003;
constexpr unsigned kSubstanceLinkerVersion = 0x10001;
constexpr unsigned kSubstanceLinkerTarget = 19;

// Callback kinds.
enum SubstanceCallbackKind : unsigned
{
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackRaiseMemoryBudget = 3,
    kSubstanceCallbackLinkerUIDCollision = 4, // linker contexts only
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10,
};

// Input types: 0-3 one to four floats, 4 one int, 8-10 two to four ints, 5 an image.
enum SubstanceInputType : unsigned
{
    kSubstanceInputFloat = 0,
    kSubstanceInputFloat2 = 1,
    kSubstanceInputFloat3 = 2,
    kSubstanceInputFloat4 = 3,
    kSubstanceInputInt = 4,
    kSubstanceInputImage = 5,
    kSubstanceInputInt2 = 8,
    kSubstanceInputInt3 = 9,
    kSubstanceInputInt4 = 10,
};

// Pixel formats of computed outputs: 0 RGBA, 8 bits a channel; 7 PVRTC 4 bits a pixel (blocks twiddled,
// both block colours the block's mean, modulation 0).
constexpr unsigned kSubstancePixelRGBA8 = 0;
constexpr unsigned kSubstancePixelPVRTC4 = 7;

// Pixel format codes of input images (the code the kit asks for in the lock call): 0 RGBA8, 8 RGB8,
// 12 alpha 8 (read as white with that alpha), 16 RGBA 16 bits a channel, 24 RGB 16 bits a channel.
constexpr unsigned kSubstanceImageRGBA8 = 0;
constexpr unsigned kSubstanceImageRGB8 = 8;
constexpr unsigned kSubstanceImageAlpha8 = 12;
constexpr unsigned kSubstanceImageRGBA16 = 16;
constexpr unsigned kSubstanceImageRGB16 = 24;

// Push flags.
constexpr unsigned kSubstancePushSetValue = 0;
constexpr unsigned kSubstancePushInputHint = 2048;
constexpr unsigned kSubstancePushOutputs = 2;
constexpr unsigned kSubstancePushOutputsHint = 2050;

// Get-output mode: by UID.
constexpr unsigned kSubstanceOutputByUID = 2;

// Select modes of substanceLinkerHandleSelectOutputs.
constexpr unsigned Substance_Linker_Select_Select = 1;
constexpr unsigned Substance_Linker_Select_UnselectAll = 2;

// Create-shuffled-output descriptor kind: four channels with optional levels.
constexpr unsigned kSubstanceShuffleFourChannels = 2;

struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

// One computed image: every mip level, level 0 first, each bottom row first. Pixels come from the
// allocation callback; the receiver frees them.
struct SubstanceOutputTexture
{
    void* pixels;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t channelOrder; // 0: R, G, B, A
    uint8_t mipCount;     // levels held (0 in an input image means 1)
    uint8_t unused;
};
static_assert(sizeof(SubstanceOutputTexture) == 16, "16-byte output description");

// An input image: the head describes the pixels handed over (rows bottom first, no padding); width, height
// and format code are those the kit asks for.
struct SubstanceTextureInputDesc
{
    SubstanceOutputTexture image;
    int32_t width;
    int32_t height;
    uint8_t pixelFormat;
    uint8_t mipCount;
    uint8_t unused[6];
};
static_assert(sizeof(SubstanceTextureInputDesc) == 32, "32-byte input image description");

struct SubstanceInputDesc
{
    uint32_t uid;
    uint32_t type;    // SubstanceInputType
    const char* name; // valid while the handle lives
    uint32_t graph;   // index of the input's graph in the linked data
};

struct SubstanceOutputDesc
{
    uint32_t uid;
    uint32_t pixelFormat;
    uint32_t mipSetting; // 0 the full chain, n at most n levels
    uint32_t width;      // level-0 size at the current input values
    uint32_t height;
};

// Resources of a handle. Processor usage bytes: 9 use, 1 do not use (the kit computes on the calling
// thread and only checks the bytes). A memory budget of 0 is no limit; otherwise a start that needs more
// calls the raise-budget callback once and computes anyway.
struct SubstanceResourceBudget
{
    uint32_t reserved0;
    uint8_t processorUsage[32];
    uint8_t reserved1[36];
    uint64_t memoryBudget;
    uint8_t reserved2[32];
};
static_assert(sizeof(SubstanceResourceBudget) == 112, "112-byte resource budget");
static_assert(offsetof(SubstanceResourceBudget, memoryBudget) == 72, "memory budget at byte 72");

struct SubstanceShuffleChannel
{
    uint32_t sourceUID;     // an output of a pushed package (its current UID)
    uint32_t sourceChannel; // 0 R, 1 G, 2 B, 3 A
    float levelLow;         // with levels: value = low + (high - low) * source
    float levelHigh;
};

// Output channels R, G, B, A in order; levels apply when useLevels is 1 (else their values are ignored).
struct SubstanceShuffleDesc
{
    SubstanceShuffleChannel channels[4];
    uint32_t useLevels;
};
static_assert(sizeof(SubstanceShuffleDesc) == 68, "68-byte shuffle descriptor");

// Callback signatures, installed through the generic SubstanceCallback type.
using SubstanceCallback = void (*)();
using SubstanceOutputCompletedCallback = void (*)(SubstanceHandle* handle, unsigned outputIndex);
using SubstanceRaiseBudgetCallback = void (*)(SubstanceHandle* handle);
using SubstanceMallocCallback = void* (*)(size_t bytes, size_t alignment);
using SubstanceFreeCallback = void (*)(void* pointer);
// The fourth argument is the descriptor pushed as the input's value (the callee fills its head and pixel
// pointer); the fifth is the kit's own, naming the width, height and format code wanted.
using SubstanceInputImageCallback = void (*)(SubstanceHandle* handle, uintptr_t userData, unsigned inputIndex,
                                             SubstanceTextureInputDesc* pushed,
                                             const SubstanceTextureInputDesc* wanted);
// kind 0 an output, 1 an input of the package being pushed was renamed from oldUID to newUID.
using SubstanceLinkerUIDCollisionCallback = void (*)(SubstanceLinkerHandle* handle, unsigned kind,
                                                     uint32_t oldUID, uint32_t newUID);

template <typename Function> SubstanceCallback SubstanceCallbackOf(Function function)
{
    return reinterpret_cast<SubstanceCallback>(function);
}

// Engine side.
unsigned substanceContextInit(SubstanceContext** context, void* device, unsigned apiVersion,
                              unsigned reserved);
unsigned substanceContextRelease(SubstanceContext* context);
unsigned substanceContextSetCallback(SubstanceContext* context, unsigned kind, SubstanceCallback callback);
void* substanceContextGetDevice(const SubstanceContext* context);

// data: linked data, read and copied; size 0 takes the size from the data's header.
unsigned substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data,
                             size_t size, void* reserved);
unsigned substanceHandleRelease(SubstanceHandle* handle);
SubstanceContext* substanceHandleGetContext(const SubstanceHandle* handle);
unsigned substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned index, SubstanceInputDesc* desc);
// value: four floats (types 0-3), four int32 (4, 8-10) or a SubstanceTextureInputDesc pointer kept until the
// next push of the input (5); null with the hint flag.
unsigned substanceHandlePushSetInput(SubstanceHandle* handle, unsigned flags, unsigned index, unsigned type,
                                     const void* value, void* reserved);
unsigned substanceHandlePushOutputs(SubstanceHandle* handle, unsigned flags, const uint32_t* uids,
                                    unsigned count, uintptr_t userData);
// Mode 0. Computes every output pushed since the last start or flush, in push order.
unsigned substanceHandleStart(SubstanceHandle* handle, unsigned mode);
// Drops pushed outputs and frees computed outputs nobody took.
unsigned substanceHandleFlush(SubstanceHandle* handle);
unsigned substanceHandleSetResources(SubstanceHandle* handle, unsigned reserved,
                                     const SubstanceResourceBudget* budget, void* reserved2,
                                     unsigned reserved3);
unsigned substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned outputIndex,
                                      SubstanceOutputDesc* desc);
// Hands over the output computed by the last start (the caller owns the pixels).
unsigned substanceHandleGetOutput(SubstanceHandle* handle, unsigned mode, uint32_t uid, unsigned count,
                                  SubstanceOutputTexture* output);

// Linker side.
unsigned substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned apiVersion, unsigned target);
unsigned substanceLinkerContextRelease(SubstanceLinkerContext* context);
unsigned substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned kind,
                                           SubstanceCallback callback);
unsigned substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
unsigned substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
// Validates the whole package first; a refused package changes nothing. UIDs already used by earlier
// pushes are renamed (the collision callback hears of each).
unsigned substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data,
                                                 size_t size);
unsigned substanceLinkerHandleCreateShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* newUID,
                                                   unsigned pixelFormat, unsigned mipSetting,
                                                   unsigned descriptorKind,
                                                   const SubstanceShuffleDesc* descriptor);
// Bakes the input's value into the linked data; the linked handle then does not list the input.
unsigned substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid,
                                               const int32_t values[4]);
unsigned substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned mode, uint32_t uid);
// Links every pushed graph with the selected outputs (in selection order); a selected package output that
// shuffled outputs read in their red channel is linked as those shuffled outputs (in the order they were
// made) instead of itself. The data stays owned by the linker handle.
unsigned substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);
