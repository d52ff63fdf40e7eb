#pragma once

// The format of the threaded device's command stream: what the device client writes into a
// CommandRingBuffer and what the worker reads back. A command is a 32-bit code (10001 + the index of its
// descriptor) followed by its payload items, each rounded to its own alignment (4 for 32-bit fields and
// groups of them, 8 for items holding a pointer or a 64-bit value, 1 for the few unaligned ones). The
// one descriptor table below is read by both sides: the item writers and readers take their sizes and
// alignments from it at compile time, so writer and reader cannot disagree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

enum GfxCommandCode : int32_t
{
    kGfxCmdFirst = 10001,
    kGfxCmdInvalidateState = 10001,
    kGfxCmdSetDeviceMode = 10003,
    kGfxCmdClear = 10004,
    kGfxCmdSetUserBackfaceMode = 10005,
    kGfxCmdSetInvertProjectionMatrix = 10006,
    kGfxCmdCreateBlendState = 10008,
    kGfxCmdCreateDepthState = 10009,
    kGfxCmdCreateStencilState = 10010,
    kGfxCmdCreateRasterState = 10011,
    kGfxCmdSetBlendState = 10012,
    kGfxCmdSetDepthState = 10013,
    kGfxCmdSetStencilState = 10014,
    kGfxCmdSetRasterState = 10015,
    kGfxCmdSetSRGBWrite = 10016,
    kGfxCmdSetWorldMatrix = 10017,
    kGfxCmdSetViewMatrix = 10018,
    kGfxCmdSetProjectionMatrix = 10019,
    kGfxCmdSetInverseScale = 10020,
    kGfxCmdSetNormalizationBackface = 10021,
    kGfxCmdSetFFLighting = 10022,
    kGfxCmdSetMaterial = 10023,
    kGfxCmdSetColor = 10024,
    kGfxCmdSetViewport = 10025,
    kGfxCmdSetScissorRect = 10026,
    kGfxCmdDisableScissor = 10027,
    kGfxCmdCreateTextureCombiners = 10028,
    kGfxCmdDeleteTextureCombiners = 10029,
    kGfxCmdSetTextureCombiners = 10030,
    kGfxCmdSetTexture = 10031,
    kGfxCmdSetTextureParams = 10032,
    kGfxCmdSetTextureTransform = 10033,
    kGfxCmdSetTextureName = 10034,
    kGfxCmdSetMaterialProperties = 10035,
    kGfxCmdCreateGpuProgram = 10036,
    kGfxCmdSetShaders = 10037,
    kGfxCmdCreateShaderFogVariant = 10038,
    kGfxCmdDestroySubProgram = 10039,
    kGfxCmdSetConstantBufferInfo = 10040,
    kGfxCmdDisableLights = 10041,
    kGfxCmdSetLight = 10042,
    kGfxCmdSetAmbient = 10043,
    kGfxCmdEnableFog = 10044,
    kGfxCmdDisableFog = 10045,
    kGfxCmdBeginSkinning = 10046,
    kGfxCmdSkinMesh = 10047,
    kGfxCmdEndSkinning = 10048,
    kGfxCmdBeginStaticBatching = 10049,
    kGfxCmdStaticBatchMesh = 10050,
    kGfxCmdEndStaticBatching = 10051,
    kGfxCmdBeginDynamicBatching = 10052,
    kGfxCmdDynamicBatchMesh = 10053,
    kGfxCmdDynamicBatchSprite = 10054,
    kGfxCmdEndDynamicBatching = 10055,
    kGfxCmdAddBatchingStats = 10056,
    kGfxCmdCreateRenderColorSurface = 10057,
    kGfxCmdCreateRenderDepthSurface = 10058,
    kGfxCmdDestroyRenderSurface = 10059,
    kGfxCmdDiscardContents = 10060,
    kGfxCmdSetRenderTargets = 10061,
    kGfxCmdSetRenderTargetsWithFlags = 10062,
    kGfxCmdResolveColorSurface = 10063,
    kGfxCmdResolveDepthIntoTexture = 10064,
    kGfxCmdSetSurfaceFlags = 10065,
    kGfxCmdUploadTexture2D = 10066,
    kGfxCmdUploadTextureSubData2D = 10067,
    kGfxCmdUploadTextureCube = 10068,
    kGfxCmdUploadTexture3D = 10069,
    kGfxCmdDeleteTexture = 10070,
    kGfxCmdCreateTiledTexture = 10071,
    kGfxCmdUploadTextureTile = 10072,
    kGfxCmdBeginFrame = 10073,
    kGfxCmdEndFrame = 10074,
    kGfxCmdPresentFrame = 10075,
    kGfxCmdHandleInvalidState = 10076,
    kGfxCmdFinishRendering = 10077,
    kGfxCmdInsertCPUFence = 10078,
    kGfxCmdImmediateVertex = 10079,
    kGfxCmdImmediateNormal = 10080,
    kGfxCmdImmediateColor = 10081,
    kGfxCmdImmediateTexCoordAll = 10082,
    kGfxCmdImmediateTexCoord = 10083,
    kGfxCmdImmediateBegin = 10084,
    kGfxCmdImmediateEnd = 10085,
    kGfxCmdCaptureScreenshot = 10086,
    kGfxCmdReadbackImage = 10087,
    kGfxCmdGrabIntoRenderTexture = 10088,
    kGfxCmdReservedSyncCall = 10089,
    kGfxCmdResetFrameStats = 10090,
    kGfxCmdBeginFrameStats = 10091,
    kGfxCmdEndFrameStats = 10092,
    kGfxCmdSaveStats = 10093,
    kGfxCmdRestoreStats = 10094,
    kGfxCmdSynchronizeStats = 10095,
    kGfxCmdSetWireframe = 10097,
    kGfxCmdQuit = 10099,
    kGfxCmdVBOUpdateVertexData = 10100,
    kGfxCmdVBOUpdateIndexData = 10101,
    kGfxCmdVBODraw = 10102,
    kGfxCmdVBODrawCustomIndexed = 10103,
    kGfxCmdVBORecreate = 10104,
    kGfxCmdVBOUnmapVertexStream = 10105,
    kGfxCmdVBOSetVertexStreamMode = 10107,
    kGfxCmdVBOSetIndicesDynamic = 10108,
    kGfxCmdVBOCreate = 10113,
    kGfxCmdVBODelete = 10114,
    kGfxCmdVBOUseAsStreamOutput = 10115,
    kGfxCmdDynamicVBOReleaseChunk = 10116,
    kGfxCmdDynamicVBODrawChunk = 10117,
    kGfxCmdDisplayListCall = 10118,
    kGfxCmdEndRecording = 10119,
    kGfxCmdReleaseThreadOwnership = 10126,
    kGfxCmdAcquireThreadOwnership = 10127,
    kGfxCmdIssuePluginEvent = 10137,
    kGfxCmdSetComputeBufferData = 10138,
    kGfxCmdGetComputeBufferData = 10139,
    kGfxCmdCopyComputeBufferCount = 10140,
    kGfxCmdSetRandomWriteTargetTexture = 10141,
    kGfxCmdSetRandomWriteTargetBuffer = 10142,
    kGfxCmdClearRandomWriteTargets = 10143,
    kGfxCmdCreateComputeProgram = 10144,
    kGfxCmdDestroyComputeProgram = 10145,
    kGfxCmdCreateComputeConstantBuffers = 10146,
    kGfxCmdDestroyComputeConstantBuffers = 10147,
    kGfxCmdCreateComputeBuffer = 10148,
    kGfxCmdDestroyComputeBuffer = 10149,
    kGfxCmdUpdateComputeConstantBuffers = 10150,
    kGfxCmdUpdateComputeResources = 10151,
    kGfxCmdDispatchComputeProgram = 10152,
    kGfxCmdDrawNullGeometry = 10153,
    kGfxCmdDrawNullGeometryIndirect = 10154,
    kGfxCmdReadRemoteCapabilities = 10155,
    kGfxCmdDeleteGPUSkinningInfo = 10157,
    kGfxCmdSkinOnGPU = 10158,
    kGfxCmdUpdateSkinSourceData = 10159,
    kGfxCmdUpdateSkinBonePoses = 10160,
    kGfxCmdSetStereoTarget = 10162,
    kGfxCmdSetDisplayTarget = 10163,
    kGfxCmdLast = 10163,
    kGfxCmdCount = kGfxCmdLast - kGfxCmdFirst + 1
};

// Bulk transfers in this stream: 4-byte alignment, 4096-byte chunks.
enum
{
    kGfxBulkAlignment = 4,
    kGfxBulkChunkSize = 4096,
    // Remote reply blocks: the largest answer per block, and the word the writer leaves in a fresh block.
    kGfxRemoteReplyBlockSize = 0x4000,
    kGfxRemoteReplyPending = -1
};

// Whether `fence` was already handed out when the last one handed out is `lastFence`: the signed 32-bit
// distance, so that the comparison survives the counter wrapping (the client's check before it waits,
// the worker's check whether a fence has passed).
inline bool GfxCPUFenceHandedOut(uint32_t fence, uint32_t lastFence)
{
    return int32_t(fence - lastFence) < 1;
}

// Fixed payloads. Fields the stream leaves unused are zero.
// 10047: the skinning code's record, copied whole (its destination is set by the worker once the real
// buffer is mapped).
struct GfxCmdSkinRecord
{
    alignas(8) uint8_t bytes[120];
};

struct GfxCmdClear
{
    int32_t clearFlags;
    float color[4];
    float depth;
    int32_t stencil;
};
struct GfxCmdSetTexture
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    int32_t unused;
    uint64_t texture;
    int32_t dimension;
    float mipBias;
};
struct GfxCmdSetTextureParams
{
    uint64_t texture;
    int32_t args[4]; // the next four arguments in order
    uint8_t flag;
    uint8_t zero[3];
    int32_t lastArg;
};
struct GfxCmdSetTextureTransform
{
    int32_t unit;
    int32_t dimension;
    int32_t texGen;
    int32_t identity;
    float matrix[16];
};
struct GfxCmdSetTextureName
{
    uint64_t texture;
    int32_t nameLength; // including the zero byte; the name follows unaligned
    int32_t unused;
};
struct GfxCmdCreateGpuProgram
{
    const void* source; // the client's std::string_view of the text (the client waits for the reply)
    const void* secondArg;
    void* resultSlot;
};
struct GfxCmdSetShaders
{
    const void* programs[6];
    const void* parameters[6];
    int32_t parameterBytes[6]; // each buffer with bytes > 0 follows unaligned, in shader-type order
};
struct GfxCmdCreateShaderFogVariant
{
    const void* programList;
    int32_t fogIndex;
    int32_t unused;
};
struct GfxCmdBeginStaticBatching
{
    uint8_t channels[sizeof(VertexChannelBindings)];
    int32_t topology;
};
struct GfxCmdStaticBatchMesh
{
    int32_t firstVertex;
    int32_t vertexCount;
    IndexBufferData indices;
    int32_t firstByte;
    int32_t indexCount;
};
struct GfxCmdEndStaticBatching
{
    void* vboCell;
    float matrix[16];
    int32_t transformType;
    int32_t channels;
};
struct GfxCmdBeginDynamicBatching
{
    uint8_t channels[sizeof(VertexChannelBindings)];
    uint32_t channelMask;
    int32_t unused;
    uint64_t vertexCapacity;
    uint64_t indexCapacity;
    int32_t topology;
    int32_t unused2;
};
struct GfxCmdDynamicBatchMesh
{
    float matrix[16];
    VertexBufferData vertices;
    int32_t firstVertex;
    int32_t vertexCount;
    IndexBufferData indices;
    int32_t firstIndex;
    int32_t indexCount;
};
struct GfxCmdDynamicBatchSprite
{
    float matrix[16];
    uint64_t vertices;
    int32_t vertexCount;
    int32_t unused; // 1: the matrix was given; 0: none (the identity)
    uint64_t indices;
    int32_t indexCount;
    int32_t color; // PackBatchColor
};
struct GfxCmdCreateRenderColorSurface
{
    uint64_t texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;
    int32_t dimension;
    int32_t format;
    int32_t createFlags;
    int32_t unused;
};
struct GfxCmdCreateRenderDepthSurface
{
    uint64_t texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t dimension;
    int32_t depthFormat;
    int32_t createFlags;
};
struct GfxCmdSetRenderTargets
{
    void* color[4];
    void* depth;
    int32_t count;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t unused;
};
struct GfxCmdSurfacePair
{
    void* color;
    void* depth;
};
struct GfxCmdSetSurfaceFlags
{
    void* surface;
    int32_t flags;
    int32_t keepFlags;
};
struct GfxCmdUploadTexture2D
{
    uint64_t texture;
    int32_t dimension;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t rest[5]; // the five remaining arguments in order
};
struct GfxCmdUploadTextureSubData2D
{
    uint64_t texture;
    int32_t dataSize;
    int32_t rest[7];
};
struct GfxCmdUploadTextureCube // also 3D
{
    uint64_t texture;
    int32_t dataSize;
    int32_t rest[6];
    int32_t unused;
};
struct GfxCmdCreateTiledTexture
{
    uint64_t firstArg;
    int32_t rest[5];
    int32_t unused;
    uint64_t* resultSlot; // starts as 0x100000001
};
struct GfxCmdUploadTextureTile
{
    uint64_t firstArg;
    int32_t args[3];
    int32_t dataSize;
    int32_t lastArg;
    int32_t unused;
};
struct GfxCmdPresentFrame
{
    uint8_t notAlreadyPending;
    uint8_t hasRect;
    uint8_t unused[2];
    int32_t presentCounter; // a 40-byte GfxPresentRect follows when hasRect
};
struct GfxCmdCaptureScreenshot
{
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    void* destination;
    bool* result;
};
struct GfxCmdReadbackImage
{
    void* image;
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    bool* result;
};
struct GfxCmdGrabIntoRenderTexture
{
    void* color;
    void* depth;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
struct GfxCmdVBODraw
{
    void* vboCell;
    uint8_t channels[sizeof(VertexChannelBindings)];
    int32_t firstIndexByte;
    int32_t indexCount;
    int32_t topology;
    int32_t firstVertex;
    int32_t vertexCount;
};
struct GfxCmdVBODrawCustomIndexed
{
    void* vboCell;
    uint8_t channels[sizeof(VertexChannelBindings)];
    int32_t indexCount; // 2 * indexCount bytes of indices follow, always bulk
    int32_t topology;
    int32_t vertexRangeBegin;
    int32_t vertexRangeEnd;
    int32_t drawnVertexCount;
};
struct GfxCmdVBOStream
{
    void* vboCell;
    int32_t stream;
    int32_t value; // byte count (10105), mode (10107), flag (10108)
};
struct GfxCmdDynamicVBODrawChunk
{
    uint32_t channelMask;
    uint32_t unused[9];
};
// The arguments of a combiner creation after its record.
struct GfxCmdTextureCombinersArgs
{
    int32_t count;
    uint8_t hasVertexColorOrLighting;
    uint8_t usesAddSpecular;
    uint8_t unused[2];
};
// A texture binding after a combiner set (one per stage) and a texture slot of a parameter buffer.
enum
{
    kGfxTextureSlotBytes = 88,
    // The most fixed-function texture stages a combiner record carries.
    kGfxMaxTextureCombinerStages = 8
};
struct GfxCmdDynamicVBOReleaseChunk
{
    uint32_t channelMask;
    int32_t vertexStride;
    int32_t vertexCount;
    int32_t indexCount;
    int32_t topology;
};

static_assert(sizeof(VertexChannelBindings) == 40 && sizeof(VertexBufferData) == 88 &&
                  sizeof(IndexBufferData) == 16,
              "the stream copies these records whole");
static_assert(sizeof(GfxCmdSkinRecord) == 120);
static_assert(sizeof(GfxCmdClear) == 28);
static_assert(sizeof(GfxCmdSetTexture) == 32);
static_assert(sizeof(GfxCmdSetTextureParams) == 32);
static_assert(sizeof(GfxCmdSetTextureTransform) == 80);
static_assert(sizeof(GfxCmdSetShaders) == 120);
static_assert(sizeof(GfxCmdBeginStaticBatching) == 44);
static_assert(sizeof(GfxCmdStaticBatchMesh) == 32);
static_assert(sizeof(GfxCmdEndStaticBatching) == 80);
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 72);
static_assert(sizeof(GfxCmdDynamicBatchMesh) == 184);
static_assert(sizeof(GfxCmdDynamicBatchSprite) == 96);
static_assert(sizeof(GfxCmdCreateRenderColorSurface) == 40);
static_assert(sizeof(GfxCmdCreateRenderDepthSurface) == 32);
static_assert(sizeof(GfxCmdSetRenderTargets) == 56);
static_assert(sizeof(GfxCmdUploadTexture2D) == 48);
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 40);
static_assert(sizeof(GfxCmdUploadTextureCube) == 40);
static_assert(sizeof(GfxCmdCreateTiledTexture) == 40);
static_assert(sizeof(GfxCmdUploadTextureTile) == 32);
static_assert(sizeof(GfxCmdCaptureScreenshot) == 32);
static_assert(sizeof(GfxCmdReadbackImage) == 40);
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32);
static_assert(sizeof(GfxCmdVBODraw) == 72);
static_assert(sizeof(GfxCmdVBODrawCustomIndexed) == 72);
static_assert(sizeof(GfxCmdPresentFrame) == 8);
static_assert(sizeof(GfxCmdDynamicVBODrawChunk) == 40 && sizeof(GfxCmdTextureCombinersArgs) == 8);
static_assert(sizeof(GfxPresentRect) == 40 && sizeof(GfxVertexLight) == 64 && sizeof(GfxFogParams) == 32);

enum GfxCommandFlags : uint16_t
{
    kGfxCmdFlagSubmit = 1 << 0,       // the writer submits after it
    kGfxCmdFlagReply = 1 << 1,        // the writer waits for the worker's reply
    kGfxCmdFlagUnassigned = 1 << 2,   // no writer and no handler: the reader reports it
    kGfxCmdFlagNoWriter = 1 << 3,     // a handler without a writer of this client
    kGfxCmdFlagMainRingOnly = 1 << 4, // always on the main ring, also while recording
    kGfxCmdFlagConditional = 1 << 5,  // written only on a change or for a meaningful argument
    kGfxCmdFlagPatchable = 1 << 6,    // its recorded form notes patches
    kGfxCmdFlagVariable = 1 << 7,     // counted arrays or buffers follow the fixed items
    kGfxCmdFlagRemoteOnly = 1 << 8,   // only toward a remote reader
    kGfxCmdFlagNotReplayable = 1 << 9 // recording it marks the display list failed
};

// How a data block follows the command.
enum GfxCommandData : uint8_t
{
    kGfxCmdDataNone = 0,
    kGfxCmdDataBuffer = 1,    // bulk when longer than half the ring and not recording, else inline
    kGfxCmdDataAlwaysBulk = 2 // bulk form whatever its length
};

struct GfxCommandItem
{
    uint16_t size;      // bytes
    uint16_t alignment; // 1, 4 or 8
};

struct GfxCommandDesc
{
    int32_t code;
    const char* name;
    uint16_t flags;
    GfxCommandData data;
    uint8_t itemCount;
    GfxCommandItem items[4]; // the fixed items after the code, in order
};

// The descriptor of `code`, or null outside 10001..10163.
const GfxCommandDesc* GetGfxCommandDesc(int32_t code);

// Rule of the data blocks sent after upload commands: bulk when longer than half the ring and no
// display list is recorded (or replayed). Both sides apply it to the ring they use.
inline bool GfxCommandDataUsesBulk(uint32_t length, uint32_t ringSize, bool recording)
{
    return !recording && length > ringSize / 2;
}

// Writes a data block of the buffer rule: bulk form, or submit + a 4-aligned block padded with zeros to a
// multiple of 4 + submit. False when the ring refused it.
bool WriteGfxCommandData(CommandRingBuffer& queue, const void* data, uint32_t length, bool recording);
// Reads such a block: the bytes in place (inline form) or copied into `scratch` (bulk form; at least
// `length` bytes). Null when refused; for length 0 a non-null pointer is not guaranteed.
const uint8_t* ReadGfxCommandData(CommandRingBuffer& queue, uint32_t length, bool recording,
                                  uint8_t* scratch);

// Remote reply blocks (after the command that asks, e.g. 10155): the asking side writes the largest block
// length (0x4000), then claims blocks of 4 + 0x4000 bytes whose first word it sets to -1 and submits; the
// answering side writes up to 0x4000 bytes after the word and then the number of bytes into it. The
// asker appends a count in 1..0x4000 to `reply`, claims another block while the count is at least 0x4000
// (a count above it appends nothing), and stops at a smaller one. `waitStep` (may be null: the asker
// yields) runs between checks of the word. False when the ring refused a block.
bool ReadGfxRemoteReplyBlocks(CommandRingBuffer& queue, std::vector<uint8_t>& reply, void (*waitStep)(void*),
                              void* userData);
// The answering side of the exchange for `length` bytes of answer; each block is released once answered.
bool AnswerGfxRemoteReplyBlocks(CommandRingBuffer& queue, const void* answer, uint32_t length);

// kGfxCommandTable and GfxCommandInfo (code -> its row, at compile time).
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.inl"

// Item writers and readers bound to the table: the item's size must match its descriptor.
template <int32_t Code, int Item, class T>
inline bool WriteGfxCommandItem(CommandRingBuffer& queue, const T& value)
{
    constexpr GfxCommandItem item = GfxCommandInfo(Code).items[Item];
    static_assert(Item < GfxCommandInfo(Code).itemCount, "the command has no such item");
    static_assert(sizeof(T) == item.size, "the item's size differs from the command table");
    return queue.WriteValue(value, item.alignment);
}

template <int32_t Code, int Item, class T> inline T ReadGfxCommandItem(CommandRingBuffer& queue)
{
    constexpr GfxCommandItem item = GfxCommandInfo(Code).items[Item];
    static_assert(Item < GfxCommandInfo(Code).itemCount, "the command has no such item");
    static_assert(sizeof(T) == item.size, "the item's size differs from the command table");
    return queue.ReadValue<T>(item.alignment);
}

inline bool WriteGfxCommandCode(CommandRingBuffer& queue, int32_t code)
{
    return queue.WriteValue<int32_t>(code, 4);
}

inline int32_t ReadGfxCommandCode(CommandRingBuffer& queue)
{
    return queue.ReadValue<int32_t>(4);
}
