/*
 * Fills the records of a shader's parse tree and supplies the memory behind them. A sub-program's
 * names and parameter lists are taken from the arena its text refers to, so adding a parameter
 * never frees anything and the bytes last until that arena is destroyed. The arena serves a
 * request from room it already holds, then from a new shared block, or from a block of its own
 * when the request is large or strictly aligned. Render states start from one set of defaults, and
 * their tag maps are shared between copies until one is written. Property declarations are reset
 * first, then given their defaults and appended to a list.
 */
#include "Runtime/Shaders/Language/ParseTree.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/SmallBlockHeap.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderErrors.h"

void ParsedChannelBindings::Reset()
{
    for (int8_t& source : targetSource)
        source = -1;
    targetMask = 0;
    sourceMask = 0;
}

const Surfex::ShaderTagMap& ParsedTagMap::EmptyMap()
{
    // One immutable map serves every reader that has none, so Get can return a reference without
    // allocating.
    static const Surfex::ShaderTagMap empty;
    return empty;
}

// Makes the map exclusive to this copy before handing it out. Use the reference at once: if this
// object is copied afterwards, both share the map again, and a write through the old reference
// would show in both.
Surfex::ShaderTagMap& ParsedTagMap::Mutable()
{
    if (m_Map == nullptr)
        m_Map = std::make_shared<Surfex::ShaderTagMap>();
    else if (m_Map.use_count() > 1)
        m_Map = std::make_shared<Surfex::ShaderTagMap>(*m_Map);
    return *m_Map;
}

bool IsValidChannelBinding(int source, int target)
{
    // Slot 0 and slots 13-28 take any source, even the unknown channel -1. The remaining slots are
    // tied to particular channels, so -1 fails for them.
    if (target == 0 || (target >= 13 && target <= 28))
        return true;
    if (source == 0 && target == 1)
        return true;
    if (source == 1 && target == 3)
        return true;
    if (source == 2 && target == 2)
        return true;
    // Channels 3 to 5 may feed any slot from 4 to 12: 4 to 12 passes, 2 to 5 does not.
    return source >= 3 && source <= 5 && target >= 4 && target <= 12;
}

namespace
{
// The source-mask bit of a channel: its own bit, bit 31 for an unknown channel (-1).
uint32_t SourceBit(int source)
{
    // Shifting by -1 would be undefined, hence the separate case. Known channels use bits 0 to 5,
    // so bit 31 cannot collide with them.
    return source >= 0 ? 1u << source : 1u << 31;
}
} // namespace

// Checks everything before it writes, so a refused binding leaves the table and both masks as they
// were. For example, channel 3 to slot 5 stores 3 in targetSource[5], sets 0x20 in the target mask
// and 0x8 in the source mask.
bool ParsedChannelBindings::Bind(int source, int target, bool validate, ShaderErrors* errors)
{
    // A slot outside the table or a channel outside -1..5 can be neither stored nor marked, checked or not.
    const bool inRange = target >= 0 && target < kTargetCount && source >= -1 && source < kParsedVertexChannelCount;
    if (!inRange || (validate && !IsValidChannelBinding(source, target)))
    {
        if (errors != nullptr)
            errors->AddShaderError(FormatString("Invalid channel binding (%d to %d)", source, target).c_str(), 0,
                                   false);
        return false;
    }
    // An unknown channel leaves its slot unbound (the slot's bit stays clear) and is marked on bit 31.
    if (target != 0 && source != -1)
    {
        targetSource[target] = int8_t(source);
        targetMask |= 1u << target;
    }
    // Reached for slot 0 and unknown channels too: they change no slot but still leave their mark
    // here.
    sourceMask |= SourceBit(source);
    return true;
}

// Works from the slot table rather than the masks. A slot bound here replaces the destination's
// binding, while a slot unbound here leaves the destination's as it is.
void ParsedChannelBindings::MergeInto(ParsedChannelBindings& destination) const
{
    for (int target = 0; target < kTargetCount; ++target)
    {
        const int source = targetSource[target];
        if (source == -1)
            continue;
        if (target != 0)
        {
            destination.targetSource[target] = int8_t(source);
            destination.targetMask |= 1u << target;
        }
        destination.sourceMask |= SourceBit(source);
    }
}

namespace Surfex
{
void InitDefaultRenderState(ParsedRenderState& state)
{
    // Starting from a fresh object also clears the name, the tags and the fields not listed below,
    // such as the alpha test and blend operations, which become literal zeros.
    state = ParsedRenderState();
    state.zTest = {4, -1};
    state.zWrite = {1, -1};
    state.cull = {2, -1};
    state.srcBlend = {1, -1};
    state.dstBlend = {0, -1};
    state.srcBlendAlpha = {1, -1};
    state.dstBlendAlpha = {0, -1};
    state.colorMask = {15, -1};
    state.color.SetLiteral(0, 0, 0, 1);
    state.matDiffuse.SetLiteral(0, 0, 0, 1);
    state.matAmbient.SetLiteral(0, 0, 0, 1);
    state.matSpecular.SetLiteral(0, 0, 0, 1);
    state.matEmission.SetLiteral(0, 0, 0, 1);
    for (StencilGroup* group : {&state.stencil, &state.stencilFront, &state.stencilBack})
    {
        group->pass = {0, -1};
        group->fail = {0, -1};
        group->zFail = {0, -1};
        group->comp = {8, -1};
    }
    state.stencilReadMask = {255, -1};
    state.stencilWriteMask = {255, -1};
    state.stencilRef = {0, -1};
    // These carry a property ID instead of -1, so they are references to properties and not
    // literals.
    state.fogStart = {0, ShaderPropertyName::Init("kavra_FogStart")};
    state.fogEnd = {0, ShaderPropertyName::Init("kavra_FogEnd")};
    state.fogDensity = {0, ShaderPropertyName::Init("kavra_FogDensity")};
    state.fogColor = StateColor();
    // Only the colour as a whole refers to a property; its four components stay literals with
    // nameID -1.
    state.fogColor.nameID = ShaderPropertyName::Init("kavra_FogColor");
    state.fogMode = -1;
    state.gpuProgramID = -1;
    state.colorMaterial = 0;
    state.channels.Reset();
    state.lod = 0;
}

bool IsRendererExcluded(int rendererKind, const char* platforms)
{
    // Must come before the conversion below, because building a string_view from a null pointer is
    // undefined.
    if (platforms == nullptr)
        return false;
    // The explicit string_view picks the other overload; passing the pointer itself would call
    // this function again without end.
    return IsRendererExcluded(rendererKind, std::string_view(platforms));
}

// Finding the renderer's name means "not excluded", so the result is false on a match and true
// when the search runs out. For kind 1, "d3d11 ps3" holds no "d3d9" and gives true; an empty text
// gives true for every listed kind.
bool IsRendererExcluded(int rendererKind, std::string_view platforms)
{
    const char* pattern = nullptr;
    switch (rendererKind)
    {
    case 0: pattern = "opengl"; break;
    case 1: pattern = "d3d9"; break;
    case 2: pattern = "d3d11"; break;
    case 3: pattern = "ps3"; break;
    case 6: pattern = "xbox360"; break;
    // The trailing space is part of the pattern: it keeps kind 8 from matching inside "glesdesktop
    // ". A list must therefore have a space after the name, even at its end.
    case 8: pattern = "gles "; break;
    case 9: pattern = "flash"; break;
    case 10: pattern = "glesdesktop "; break;
    case 12: pattern = "psp2"; break;
    case 13: pattern = "ps4"; break;
    case 14: pattern = "xboxone"; break;
    default: return false;
    }
    // The text ends at its first NUL byte, as a C string would. Platform lists are a few words: a plain
    // search costs less than the library's calls for each.
    size_t length = 0;
    while (length < platforms.size() && platforms[length] != '\0')
        ++length;
    const size_t patternLength = std::strlen(pattern);
    // Adding to start, rather than subtracting from length, avoids unsigned wrap-around when the
    // text is shorter than the pattern.
    for (size_t start = 0; start + patternLength <= length; ++start)
    {
        size_t matched = 0;
        while (matched < patternLength && platforms[start + matched] == pattern[matched])
            ++matched;
        if (matched == patternLength)
            return false;
    }
    return true;
}
} // namespace Surfex

// Every list takes room for a few entries with its first (4 values, 2 matrices, 2 textures, 1 of the
// rest): most variants declare none of some kinds, and a list that stays empty asks the
// arena for nothing.
void ParsedSubProgram::AddValueParam(int type, int index, int count, std::string_view name)
{
    // Call order decides the owner: parameters added before the first AddConstantBuffer go to the
    // sub-program's own list, later ones to the newest buffer.
    ParsedParam& param = constantBuffers.empty() ? valueParams.Append(text.Arena(), 4)
                                                 : constantBuffers.back().valueParams.Append(text.Arena(), 4);
    param.name = ParseText(text.Arena(), name);
    param.type = type;
    param.index = index;
    param.count = count;
}

// Chooses its list as AddValueParam does, but takes the name before the count; the integer
// arguments are easy to swap unnoticed.
void ParsedSubProgram::AddMatrixParam(int type, int index, std::string_view name, int count)
{
    ParsedParam& param = constantBuffers.empty() ? matrixParams.Append(text.Arena(), 2)
                                                 : constantBuffers.back().matrixParams.Append(text.Arena(), 2);
    param.name = ParseText(text.Arena(), name);
    param.type = type;
    param.index = index;
    param.count = count;
}

void ParsedSubProgram::AddTextureParam(int index, std::string_view name, int dimension, int sampler)
{
    // Textures stay in the sub-program's own list even after a constant buffer was declared.
    ParsedTextureParam& param = textureParams.Append(text.Arena(), 2);
    param.name = ParseText(text.Arena(), name);
    param.index = index;
    param.sampler = sampler;
    param.dimension = dimension;
}

void ParsedSubProgram::AddConstantBuffer(std::string_view name, int size)
{
    // Growing this list moves the records as bytes, so a reference to an earlier buffer goes
    // stale. The parameter lists inside survive, since each is just a pointer into the arena.
    ParsedConstantBuffer& buffer = constantBuffers.Append(text.Arena(), 1);
    buffer.name = ParseText(text.Arena(), name);
    buffer.size = size;
}

void ParsedSubProgram::AddConstantBufferBinding(std::string_view name, int index)
{
    ParsedSlotName& binding = constantBufferBindings.Append(text.Arena(), 1);
    binding.name = ParseText(text.Arena(), name);
    binding.index = index;
}

void ParsedSubProgram::AddBufferParam(int index, std::string_view name)
{
    ParsedSlotName& buffer = bufferParams.Append(text.Arena(), 1);
    buffer.name = ParseText(text.Arena(), name);
    buffer.index = index;
}

void ParsedSubProgram::SetKeywords(const std::vector<std::string>& keywords)
{
    // Replaces any earlier mask. Bits are combined with OR, so the order of keywords and repeats
    // make no difference.
    keywordMask = 0;
    for (const std::string& keyword : keywords)
        keywordMask |= ShaderKeywordBit(GetShaderKeywordIndex(keyword));
}

void ShaderPropertyDecl::Init(const std::string& propertyName, const std::string& propertyDescription,
                              int propertyKind, const std::vector<std::string>& attributeTexts)
{
    name = propertyName;
    description = propertyDescription;
    kind = propertyKind;
    // Flags and attributes must be emptied before ProcessAttributes, which only adds to them.
    flags = 0;
    attributes.clear();
    for (float& value : defaultValue)
        value = 0.0f;
    textureDefault.Init();
    ProcessAttributes(attributeTexts);
}

void TexturePropertyDefault::Init()
{
    matrixName.clear();
    defaultTextureName.clear();
    dimension = 5;
    texGenMode = 0;
}

void ShaderPropertyDecl::ProcessAttributes(const std::vector<std::string>& attributeTexts)
{
    attributes.reserve(attributeTexts.size());
    for (const std::string& attribute : attributeTexts)
    {
        if (StrICmp(attribute.c_str(), "HideInInspector") == 0)
            flags |= kShaderPropertyHideInInspector;
        else if (StrICmp(attribute.c_str(), "PerRendererData") == 0)
            flags |= kShaderPropertyPerRendererData;
        else
            attributes.push_back(attribute);
    }
}

void AddColorProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                      const std::vector<std::string>& attributes, const float value[4])
{
    ShaderPropertyDecl decl;
    decl.Init(name, description, kShaderPropertyColor, attributes);
    // Copies four floats whatever the caller passes: the array parameter is really a pointer, so
    // its length is not checked. It follows Init, which zeroes the defaults.
    std::memcpy(decl.defaultValue, value, sizeof(decl.defaultValue));
    list.push_back(std::move(decl));
}

void AddVectorProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                       const std::vector<std::string>& attributes, const float value[4])
{
    ShaderPropertyDecl decl;
    decl.Init(name, description, kShaderPropertyVector, attributes);
    std::memcpy(decl.defaultValue, value, sizeof(decl.defaultValue));
    list.push_back(std::move(decl));
}

void AddFloatProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                      const std::vector<std::string>& attributes, float value)
{
    ShaderPropertyDecl decl;
    decl.Init(name, description, kShaderPropertyFloat, attributes);
    decl.defaultValue[0] = value;
    list.push_back(std::move(decl));
}

void AddRangeProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                      const std::vector<std::string>& attributes, float value, float minimum, float maximum)
{
    ShaderPropertyDecl decl;
    decl.Init(name, description, kShaderPropertyRange, attributes);
    // Packs value, minimum and maximum into slots 0 to 2, with slot 3 left at 0: a value of 0.5 in
    // the range 0 to 1 is stored as {0.5, 0, 1, 0}. The value is stored as given, without
    // clamping.
    decl.defaultValue[0] = value;
    decl.defaultValue[1] = minimum;
    decl.defaultValue[2] = maximum;
    list.push_back(std::move(decl));
}

void AddTextureProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                        const std::vector<std::string>& attributes, const TexturePropertyDefault& texture)
{
    ShaderPropertyDecl decl;
    decl.Init(name, description, kShaderPropertyTexture, attributes);
    // Has to follow Init, which resets the texture default.
    decl.textureDefault = texture;
    list.push_back(std::move(decl));
}

namespace
{
// A shared block is one of the heap's small blocks (its free lists, not the system, serve it).
static_assert(ParseArena::kBlockBytes <= SmallBlockHeap::kMaxSize);
} // namespace

// Frees blocks from newest to oldest without running destructors for what was placed in them, so
// nodes that need one must be destroyed earlier.
ParseArena::~ParseArena()
{
    while (m_Blocks != nullptr)
    {
        Block* block = m_Blocks;
        // The link and the alignment live inside the block, so both are read before it is freed.
        // The alignment must be the one the block was allocated with.
        m_Blocks = block->next;
        const std::align_val_t alignment = block->alignment;
        block->~Block();
        ::operator delete(static_cast<void*>(block), alignment);
    }
}

// An empty request counts as one byte, so it too gets an address of its own.
void* ParseArena::do_allocate(size_t bytes, size_t alignment)
{
    // What the room at hand takes, without saving a register; the rest in AllocateMore.
    if (bytes == 0)
        bytes = 1;
    if (alignment <= kHeapAlignment)
    {
        // Small requests fill the spare's room first, larger ones the current block's.
        if (bytes <= kSmallRequestBytes)
        {
            if (void* taken = TakeFrom(m_SpareNext, m_SpareEnd, bytes, alignment))
                return taken;
            if (void* taken = TakeFrom(m_Next, m_End, bytes, alignment))
                return taken;
        }
        else
        {
            if (void* taken = TakeFrom(m_Next, m_End, bytes, alignment))
                return taken;
            if (void* taken = TakeFrom(m_SpareNext, m_SpareEnd, bytes, alignment))
                return taken;
        }
    }
    return AllocateMore(bytes, alignment);
}

void* ParseArena::AllocateMore(size_t bytes, size_t alignment)
{
    constexpr size_t kBlockSpace = kBlockBytes - sizeof(Block);
    // On a 64-bit target a shared block has 8160 usable bytes, so requests above 4080 get their
    // own block. That leaves the current block and the spare untouched, and whatever passes here
    // is sure to fit a new shared block.
    if (alignment > kHeapAlignment || bytes > kBlockSpace / 2)
        return AllocateOwnBlock(bytes, alignment);
    // A new shared block. Of the last one and the spare, the one with more room left stays the spare (a
    // large request that no longer fit leaves room that later small ones use).
    if (m_Next != nullptr && size_t(m_End - m_Next) > size_t(m_SpareEnd - m_SpareNext))
    {
        // The smaller remainder is given up until the arena is destroyed. With 3000 bytes left in
        // the current block and 500 in the spare, a request for 4000 makes the 3000 the spare and
        // abandons the 500.
        m_SpareNext = m_Next;
        m_SpareEnd = m_End;
    }
    void* raw = ::operator new(kBlockBytes, std::align_val_t(kHeapAlignment));
    m_Blocks = ::new (raw) Block{m_Blocks, std::align_val_t(kHeapAlignment)};
    ++m_BlockCount;
    m_BlockBytes += kBlockBytes;
    char* first = static_cast<char*>(raw) + sizeof(Block);
    m_Next = first + bytes;
    m_End = static_cast<char*>(raw) + kBlockBytes;
    return first;
}

void* ParseArena::AllocateOwnBlock(size_t bytes, size_t alignment)
{
    // The link first, the bytes at the next multiple of the alignment.
    const size_t blockAlignment = alignment > kHeapAlignment ? alignment : kHeapAlignment;
    // Rounds the header size up to the alignment. With a 16-byte header, alignment 16 gives offset
    // 16 and alignment 64 gives offset 64.
    const size_t offset = (sizeof(Block) + blockAlignment - 1) / blockAlignment * blockAlignment;
    // Without this check offset + bytes could wrap, and a tiny block would be returned for a huge
    // request.
    if (bytes > SIZE_MAX - offset)
        throw std::bad_alloc();
    void* raw = ::operator new(offset + bytes, std::align_val_t(blockAlignment));
    m_Blocks = ::new (raw) Block{m_Blocks, std::align_val_t(blockAlignment)};
    ++m_BlockCount;
    m_BlockBytes += offset + bytes;
    return static_cast<char*>(raw) + offset;
}

void ParseArena::Reserve(size_t bytes)
{
    if (m_Blocks != nullptr || bytes <= kBlockBytes)
        return;
    // The header is subtracted so that the whole block comes to exactly `bytes`: reserving 100000
    // leaves 99984 to hand out on a 64-bit target.
    char* first = static_cast<char*>(AllocateOwnBlock(bytes - sizeof(Block), kHeapAlignment));
    // AllocateOwnBlock does not touch the current room, so the block is made current here.
    // Otherwise its space would count as already handed out.
    m_Next = first;
    m_End = first + (bytes - sizeof(Block));
}

void DestroyParsedShader(ParsedShader* shader)
{
    // Members are destroyed in reverse order of declaration, so nodes are destroyed while their
    // arena bytes still exist.
    delete shader;
}

// A variant's record stays small (lists of one pointer, the bindings packed): what building reads first of
// it, the keywords and the text, in its first cache line.
static_assert(sizeof(ParsedSubProgram) <= 128);
