#pragma once

// The parse tree of a shader text: what the parser builds and shader building reads and then frees. Plain
// records with public fields; every node is owned by the one above it (the ParsedShader owns everything),
// so dropping the root frees the whole tree, also after a failed parse.
//
// A parse takes the tree's nodes, program texts, lists and parameter names from the arena its root owns
// (blocks of about 8 KB, each holding many of them, instead of a heap block for each); the sub-programs'
// records are plain bytes in it that nothing destroys one by one. Nodes made elsewhere (tests build
// trees by hand with std::make_unique) live on the heap as before: a node pointer knows which of the two it
// holds. Nothing of a tree outlives its root, so the arena is released with it.

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

class ShaderErrors;

// How a node pointer of the tree frees its node: a heap node is deleted; a node of the parse's arena is
// destroyed in place and its bytes go back with the arena. Converts from std::default_delete, so heap nodes
// from std::make_unique go into the tree's pointers unchanged.
template <class T> struct ParseNodeDelete
{
    bool inArena = false;

    ParseNodeDelete() = default;
    explicit ParseNodeDelete(bool arenaNode) : inArena(arenaNode) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ParseNodeDelete(const std::default_delete<U>&) // implicit: a heap node's pointer converts
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ParseNodeDelete(const ParseNodeDelete<U>& other) : inArena(other.inArena) // implicit: derived to base
    {
    }

    void operator()(T* node) const
    {
        if (inArena)
            node->~T();
        else
            delete node;
    }
};

template <class T> using ParseNodePtr = std::unique_ptr<T, ParseNodeDelete<T>>;

class ParseArena;

// Lists of nodes, which own what they point to: a vector of the arena. Plain records go in a
// ParseArenaList (below).
template <class T> using ParseList = std::pmr::vector<T>;

// The memory of one parse tree: bytes handed out in order from blocks the size of the heap's largest small
// block (so they come from, and go back to, its free lists rather than the system), a request of more than
// half a block in a block of its own. Besides the current block the arena keeps the room an earlier one has
// left (the most of any): small requests fill that room first, larger ones try it when the current block
// has none for them. Nothing is given back before the arena is released (destroyed). Not
// for two threads at once.
class ParseArena : public std::pmr::memory_resource
{
public:
    // Bytes of one shared block, its link included.
    static constexpr size_t kBlockBytes = 8192 - 16;

    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;
    ~ParseArena() override;

    // Blocks taken from the heap so far (shared and own).
    size_t GetBlockCount() const { return m_BlockCount; }
    // Bytes of the blocks taken from the heap so far, their links included.
    size_t GetBlockBytes() const { return m_BlockBytes; }

    // Before the first request: one block of `bytes` (when more than a shared block) that every request
    // fills first, in order, as the current block; shared blocks follow once it is full. A parse reserves
    // what its text will need, so a large tree takes one heap block instead of one per 8 KB. Ignored once
    // the arena holds a block.
    void Reserve(size_t bytes);

    // What allocate gives, without its virtual call: a small request from the room already at hand, the
    // rest as allocate takes it.
    [[gnu::always_inline]] void* Allocate(size_t bytes, size_t alignment)
    {
        if (alignment <= kHeapAlignment && bytes != 0 && bytes <= kSmallRequestBytes)
        {
            if (void* taken = TakeFrom(m_SpareNext, m_SpareEnd, bytes, alignment))
                return taken;
            if (void* taken = TakeFrom(m_Next, m_End, bytes, alignment))
                return taken;
        }
        return do_allocate(bytes, alignment);
    }

private:
    struct Block
    {
        Block* next;
        std::align_val_t alignment;
    };
    // The alignment of the heap's blocks (and the most a shared block's bytes are aligned to).
    static constexpr size_t kHeapAlignment = 16;
    // Requests of up to this many bytes fill the spare's room before the current block's.
    static constexpr size_t kSmallRequestBytes = (kBlockBytes - sizeof(Block)) / 8;

    // `bytes` at `alignment` from the free part [next, end) of a block, or null when they do not fit there.
    [[gnu::always_inline]] static void* TakeFrom(char*& next, char* end, size_t bytes, size_t alignment)
    {
        if (next == nullptr)
            return nullptr;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(next) + (alignment - 1)) & ~uintptr_t(alignment - 1);
        if (start > reinterpret_cast<uintptr_t>(end) || bytes > size_t(reinterpret_cast<uintptr_t>(end) - start))
            return nullptr;
        next = reinterpret_cast<char*>(start + bytes);
        return reinterpret_cast<void*>(start);
    }

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void* AllocateOwnBlock(size_t bytes, size_t alignment);
    // A request (of at least one byte) that the room at hand does not take: a new shared block for it, or a
    // block of its own.
    [[gnu::noinline]] void* AllocateMore(size_t bytes, size_t alignment);

    Block* m_Blocks = nullptr;
    size_t m_BlockBytes = 0;
    char* m_Next = nullptr;
    char* m_End = nullptr;
    // The free part of an earlier shared block (the one with the most room left when the last was taken).
    char* m_SpareNext = nullptr;
    char* m_SpareEnd = nullptr;
    size_t m_BlockCount = 0;
};

// A text of the tree: its bytes, NUL-terminated, in the arena of the node that holds it (a copy of the
// record shares them). Reads like a std::string_view.
class ParseText
{
public:
    ParseText() = default;
    // A copy of `text` with its terminating NUL in `arena`.
    ParseText(ParseArena& arena, std::string_view text);

    const char* c_str() const { return m_Data; }
    const char* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    std::string_view View() const { return {m_Data, m_Size}; }
    operator std::string_view() const { return View(); } // implicit: reads as its bytes
    operator std::string() const { return std::string(View()); } // implicit: where a string is asked for

    friend bool operator==(const ParseText& text, std::string_view other) { return text.View() == other; }
    friend bool operator==(const ParseText& text, const ParseText& other) { return text.View() == other.View(); }

private:
    const char* m_Data = "";
    uint32_t m_Size = 0;
};

// A list of plain records in a parse arena: one pointer in the record that holds it (null while empty),
// the count, room and entries in the arena. Growing takes a block twice the size and leaves the old one
// to the arena; nothing is freed one by one. Reads like a vector (and converts to a std::span).
template <class T> class ParseArenaList
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> && alignof(T) <= 8,
                  "plain records only: the arena copies them as bytes and never destroys them");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    size_t size() const { return m_Header != nullptr ? m_Header->size : 0; }
    bool empty() const { return size() == 0; }
    T* data() { return m_Header != nullptr ? Items() : nullptr; }
    const T* data() const { return m_Header != nullptr ? Items() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](size_t index) { return Items()[index]; }
    const T& operator[](size_t index) const { return Items()[index]; }
    T& back() { return Items()[m_Header->size - 1]; }
    const T& back() const { return Items()[m_Header->size - 1]; }

    // A new value-initialised entry at the end; the first takes room for `firstRoom` entries.
    T& Append(ParseArena& arena, uint32_t firstRoom);

private:
    struct Header
    {
        uint32_t size;
        uint32_t capacity;
    };
    static_assert(sizeof(Header) % alignof(T) == 0);
    T* Items() const { return reinterpret_cast<T*>(m_Header + 1); }

    Header* m_Header = nullptr;
};

// A node made in `arena` (its bytes are the arena's until the arena is released), through the arena's own
// allocation call rather than the virtual one.
template <class T, class... Args> ParseNodePtr<T> MakeParseNode(ParseArena& arena, Args&&... args)
{
    void* bytes = arena.Allocate(sizeof(T), alignof(T));
    return ParseNodePtr<T>(::new (bytes) T(std::forward<Args>(args)...), ParseNodeDelete<T>(true));
}

inline ParseText::ParseText(ParseArena& arena, std::string_view text)
{
    if (text.size() >= UINT32_MAX)
        throw std::bad_alloc();
    char* bytes = static_cast<char*>(arena.Allocate(text.size() + 1, 1));
    if (!text.empty())
        std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    m_Data = bytes;
    m_Size = uint32_t(text.size());
}

template <class T> T& ParseArenaList<T>::Append(ParseArena& arena, uint32_t firstRoom)
{
    if (m_Header == nullptr || m_Header->size == m_Header->capacity)
    {
        const uint32_t used = m_Header != nullptr ? m_Header->size : 0;
        if (used > (UINT32_MAX >> 1) / sizeof(T))
            throw std::bad_alloc();
        const uint32_t room = m_Header != nullptr ? used * 2 : (firstRoom != 0 ? firstRoom : 1);
        auto* grown = static_cast<Header*>(arena.Allocate(sizeof(Header) + size_t(room) * sizeof(T), 8));
        if (used != 0)
            std::memcpy(static_cast<void*>(grown + 1), static_cast<const void*>(Items()), size_t(used) * sizeof(T));
        grown->size = used;
        grown->capacity = room;
        m_Header = grown;
    }
    T* entry = ::new (static_cast<void*>(Items() + m_Header->size)) T();
    ++m_Header->size;
    return *entry;
}

namespace Surfex
{
// One render-state value: a literal (nameID -1) or a reference to a material property.
struct StateFloat
{
    float val = 0.0f;
    int32_t nameID = -1;
};

// Four components and a whole-colour property reference (-1 none).
struct StateColor
{
    StateFloat comps[4];
    int32_t nameID = -1;

    void SetLiteral(float r, float g, float b, float a)
    {
        comps[0] = {r, -1};
        comps[1] = {g, -1};
        comps[2] = {b, -1};
        comps[3] = {a, -1};
        nameID = -1;
    }
};

// Stencil operations of one face group, in parsed order.
struct StencilGroup
{
    StateFloat pass, fail, zFail, comp;
};
} // namespace Surfex

// Which mesh vertex channel feeds each shader input slot: slot 0 none, 1 position, 2 colour, 3 normal,
// 4 generic texture coordinate, 5-12 texture coordinates 0-7, 13-28 generic attributes 0-15.
struct ParsedChannelBindings
{
    enum
    {
        kTargetCount = 29,
        kParsedVertexChannelCount = 6
    };
    int8_t targetSource[kTargetCount]; // -1 (unbound) or a channel 0-5
    uint32_t targetMask;
    uint32_t sourceMask;

    ParsedChannelBindings() { Reset(); }
    // Every slot unbound, both masks 0.
    void Reset();
    // Adds one binding. With validate, an invalid pair adds "Invalid channel binding (%d to %d)" (line 0)
    // to the errors and is dropped; a target outside 0-28 or a source outside -1..5 is refused the same
    // way, validated or not. An unknown source (-1) binds no slot and marks bit 31 of the source mask.
    // False when dropped.
    bool Bind(int source, int target, bool validate, ShaderErrors* errors);
    // Binds every bound slot of this table the same way in destination.
    void MergeInto(ParsedChannelBindings& destination) const;
};

// Whether a mesh channel may feed a shader input slot. Binding names become channels through the device's
// GetVertexChannelFromName (0-5, -1 unknown).
bool IsValidChannelBinding(int source, int target);

// The tag map of a render state. The parser copies the state around a pass into every pass, and few passes
// write tags of their own: copies share one map, a write first gives the written copy a map of its own, and
// an empty map holds no memory. Reads as a ShaderTagMap.
class ParsedTagMap
{
public:
    using const_iterator = Surfex::ShaderTagMap::const_iterator;

    ParsedTagMap() = default;
    ParsedTagMap(std::initializer_list<Surfex::ShaderTagMap::value_type> entries)
        : m_Map(entries.size() == 0 ? nullptr : std::make_shared<Surfex::ShaderTagMap>(entries))
    {
    }

    const Surfex::ShaderTagMap& Get() const { return m_Map != nullptr ? *m_Map : EmptyMap(); }
    operator const Surfex::ShaderTagMap&() const { return Get(); } // implicit: reads as the map it holds
    // The map to write: this copy's own from here on (the entries it shared copied first).
    Surfex::ShaderTagMap& Mutable();

    bool empty() const { return m_Map == nullptr || m_Map->empty(); }
    size_t size() const { return m_Map != nullptr ? m_Map->size() : 0; }
    size_t count(Surfex::ShaderTagID key) const { return m_Map != nullptr ? m_Map->count(key) : 0; }
    const_iterator find(Surfex::ShaderTagID key) const { return Get().find(key); }
    const Surfex::ShaderTagID& at(Surfex::ShaderTagID key) const { return Get().at(key); }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    Surfex::ShaderTagID& operator[](Surfex::ShaderTagID key) { return Mutable()[key]; }
    // Whether both read the same map's memory (copies not written since).
    bool SharesWith(const ParsedTagMap& other) const { return m_Map != nullptr && m_Map == other.m_Map; }

private:
    static const Surfex::ShaderTagMap& EmptyMap();
    std::shared_ptr<Surfex::ShaderTagMap> m_Map;
};

// The plain values of a render state: one block of bytes, so that the parser's copy of the state around a
// pass into the pass is one move rather than a copy per field.
struct ParsedRenderStateValues
{
    Surfex::StateFloat zTest, zWrite, alphaTestFunc, alphaTestRef, shininess, cull, offsetFactor, offsetUnits;
    bool lighting = false;
    Surfex::StateFloat alphaToMask;
    Surfex::StateFloat srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    Surfex::StateFloat blendOp, blendOpAlpha;
    Surfex::StateFloat colorMask;
    Surfex::StateColor color;
    Surfex::StateColor matDiffuse, matAmbient, matSpecular, matEmission;
    bool separateSpecular = false;
    Surfex::StencilGroup stencil, stencilFront, stencilBack;
    Surfex::StateFloat stencilReadMask, stencilWriteMask, stencilRef;
    Surfex::StateFloat fogStart, fogEnd, fogDensity;
    Surfex::StateColor fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ParsedChannelBindings channels;
};
static_assert(std::is_trivially_copyable_v<ParsedRenderStateValues>);

// The render state the parser keeps on its state stack and copies into every pass.
struct ParsedRenderState : ParsedRenderStateValues
{
    std::string name;
    ParsedTagMap tags;
    int32_t lod = 0;
};

namespace Surfex
{
// The root defaults: depth test 4, depth write 1, cull 2, blend 1, 0, 1, 0, colour mask 15, colours
// (0, 0, 0, 1), stencil Always / 255 / 255 / 0, fog values bound to the global fog properties, fog mode -1,
// program ID -1.
void InitDefaultRenderState(ParsedRenderState& state);

// Whether a sub-program written for the platforms in the text is for another renderer than the target
// kind: kind 0 "opengl", 1 "d3d9", 2 "d3d11", 3 "ps3", 6 "xbox360", 8 "gles ", 9 "flash", 10 "glesdesktop ",
// 12 "psp2", 13 "ps4", 14 "xboxone"; false for other kinds and a null text.
bool IsRendererExcluded(int rendererKind, const char* platforms);
// The same for a text given by its bytes (it ends at its first NUL byte, if any).
bool IsRendererExcluded(int rendererKind, std::string_view platforms);

// A fixed-function texture stage.
struct ParserTexEnv
{
    int32_t textureName = -1;
    int32_t matrixName = -1;
    uint32_t colorCombiner = 0x01010000u;
    uint32_t alphaCombiner = 0x01050004u;
    StateColor constantColor;
    bool hasConstantColor = false;
};
} // namespace Surfex

// A value or matrix parameter of a sub-program: base type 0 float, 1 int, 2 bool, 3 half, 4 short; count
// is the component count (values) or the row count (matrices).
struct ParsedParam
{
    ParseText name;
    int32_t type = 0;
    int32_t index = 0;
    int32_t count = 0;
};

struct ParsedTextureParam
{
    ParseText name;
    int32_t index = 0;
    int32_t sampler = 0;
    int32_t dimension = 0;
};

struct ParsedConstantBuffer
{
    ParseText name;
    ParseArenaList<ParsedParam> matrixParams;
    ParseArenaList<ParsedParam> valueParams;
    int32_t size = 0;
};

struct ParsedSlotName
{
    ParseText name;
    int32_t index = 0;
};

// A program's text: its own copy (NUL-terminated, in the arena it is made with), or, from a parse whose
// shader text outlives the tree, a view of the string literal in that text. Reads like a std::string_view;
// assigning a text copies it. Nothing to destroy: a copy's bytes go with the arena.
class ParsedProgramText
{
public:
    explicit ParsedProgramText(ParseArena& memory) : m_Memory(&memory) {}
    // The arena a copy goes to (and the sub-program's lists and names with it).
    ParseArena& Arena() const { return *m_Memory; }
    // A copy stays a copy (of its own, in the same arena, which it must not outlive); a view stays a view of
    // the same bytes.
    ParsedProgramText(const ParsedProgramText& other)
        : m_Memory(other.m_Memory), m_Data(other.m_Data), m_Size(other.m_Size), m_Owned(other.m_Owned)
    {
        if (m_Owned)
            Copy(other.View());
    }
    ParsedProgramText& operator=(const ParsedProgramText& other)
    {
        if (this == &other)
            return *this;
        if (other.m_Owned)
            return *this = other.View();
        SetView(other.View());
        return *this;
    }
    ParsedProgramText& operator=(std::string_view text)
    {
        Copy(text);
        return *this;
    }
    // Refers to `text` (which must stay unchanged while this holds it) instead of a copy.
    void SetView(std::string_view text)
    {
        if (text.size() >= UINT32_MAX)
            throw std::bad_alloc();
        m_Data = text.data() != nullptr ? text.data() : "";
        m_Size = uint32_t(text.size());
        m_Owned = false;
    }

    std::string_view View() const { return {m_Data, m_Size}; }
    operator std::string_view() const { return View(); }
    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    const char* data() const { return m_Data; }
    bool IsView() const { return !m_Owned; }
    // The copy, NUL-terminated; null for a view (whose next byte is the shader text's).
    const char* TerminatedCopy() const { return m_Owned ? m_Data : nullptr; }

    friend bool operator==(const ParsedProgramText& text, std::string_view other) { return text.View() == other; }

private:
    // The bytes of `text` (which may be this text's own) copied into the arena.
    void Copy(std::string_view text)
    {
        const ParseText copy(*m_Memory, text);
        m_Data = copy.data();
        m_Size = uint32_t(copy.size());
        m_Owned = true;
    }

    ParseArena* m_Memory;
    const char* m_Data = "";
    uint32_t m_Size = 0;
    bool m_Owned = true;
};

// One compiled program variant with its parameter declarations. Its text, lists and names come from the
// arena it is made with (the parse's; one of its own when made alone, freed with it); its text may instead
// be a view of the shader text the parse read. What building reads first (keywords, text) comes first.
struct ParsedSubProgram
{
    ShaderKeywordSet keywordMask = 0;
    ParsedProgramText text;
    ParseArenaList<ParsedParam> valueParams;
    ParseArenaList<ParsedParam> matrixParams;
    ParseArenaList<ParsedTextureParam> textureParams;
    ParseArenaList<ParsedSlotName> bufferParams;
    ParseArenaList<ParsedConstantBuffer> constantBuffers;
    ParseArenaList<ParsedSlotName> constantBufferBindings;
    ParsedChannelBindings bindings;

    ParsedSubProgram() : ParsedSubProgram(std::make_unique<ParseArena>()) {}
    explicit ParsedSubProgram(ParseArena& memory) : text(memory) {}
    // Held through its node pointer: a copy or assignment would mix the arenas (a text copied into an
    // arena freed by the assignment's next step).
    ParsedSubProgram(const ParsedSubProgram&) = delete;
    ParsedSubProgram& operator=(const ParsedSubProgram&) = delete;
    // Into the last constant buffer when one was declared.
    void AddValueParam(int type, int index, int count, std::string_view name);
    void AddMatrixParam(int type, int index, std::string_view name, int count);
    void AddTextureParam(int index, std::string_view name, int dimension, int sampler);
    void AddConstantBuffer(std::string_view name, int size);
    void AddConstantBufferBinding(std::string_view name, int index);
    void AddBufferParam(int index, std::string_view name);
    // Keyword names → mask; a keyword the registry cannot hold sets no bit.
    void SetKeywords(const std::vector<std::string>& keywords);

private:
    explicit ParsedSubProgram(std::unique_ptr<ParseArena> own) : text(*own), m_Own(std::move(own)) {}

    std::unique_ptr<ParseArena> m_Own; // a sub-program made alone (null for one of a parse)
};

// The variants of one program kind.
struct ParsedProgram
{
    ParsedProgram() : ParsedProgram(*std::pmr::new_delete_resource()) {}
    explicit ParsedProgram(std::pmr::memory_resource& memory) : subPrograms(&memory) {}
    ParseList<ParseNodePtr<ParsedSubProgram>> subPrograms;
};

namespace Surfex
{
enum ProgramType
{
    kProgramVertex = 1,
    kProgramFragment = 2,
    kProgramGeometry = 3,
    kProgramHull = 4,
    kProgramDomain = 5,
    kProgramTypeCount = 6
};

enum PassType
{
    kPassNormal = 0,
    kPassUse = 1,
    kPassGrab = 2
};

struct ParserBasePass
{
    explicit ParserBasePass(int passType) : type(passType) {}
    virtual ~ParserBasePass() = default;
    int32_t type;
};

struct ParserPass : ParserBasePass
{
    explicit ParserPass(const ParsedRenderState& fromState) : ParserBasePass(kPassNormal), state(fromState) {}
    explicit ParserPass(ParsedRenderState&& fromState) : ParserBasePass(kPassNormal), state(std::move(fromState)) {}
    ParsedRenderState state; // name, tags and LOD included
    std::vector<ParserTexEnv> textureStages;
    std::array<ParseNodePtr<ParsedProgram>, kProgramTypeCount> programs;
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kPassUse) {}
    std::string passName;
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kPassGrab) {}
    std::string name; // upper case
    std::string textureName;
    ShaderTagMap tags;
};
} // namespace Surfex

struct ParsedSubShader
{
    ParsedSubShader() : ParsedSubShader(*std::pmr::new_delete_resource()) {}
    explicit ParsedSubShader(std::pmr::memory_resource& memory) : passes(&memory) {}
    ParseList<ParseNodePtr<Surfex::ParserBasePass>> passes;
    Surfex::ShaderTagMap tags;
    int32_t lod = 0;
};

enum ShaderPropertyKind
{
    kShaderPropertyColor = 0,
    kShaderPropertyVector = 1,
    kShaderPropertyFloat = 2,
    kShaderPropertyRange = 3,
    kShaderPropertyTexture = 4
};

enum ShaderPropertyFlags
{
    kShaderPropertyHideInInspector = 1,
    kShaderPropertyPerRendererData = 2
};

struct TexturePropertyDefault
{
    std::string matrixName;
    std::string defaultTextureName;
    int32_t dimension = 5;
    int32_t texGenMode = 0;

    // Both texts empty, dimension 5 (any), mode 0.
    void Init();
};

struct ShaderPropertyDecl
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes; // without the two flag attributes
    int32_t kind = kShaderPropertyFloat;
    int32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    TexturePropertyDefault textureDefault;

    // Zero defaults; "HideInInspector" and "PerRendererData" (case ignored) become flags, the other
    // attributes are kept in order.
    void Init(const std::string& propertyName, const std::string& propertyDescription, int propertyKind,
              const std::vector<std::string>& attributeTexts);
    // "HideInInspector" sets bit 0, else "PerRendererData" bit 1 (A-Z folded only, a repeat sets its bit
    // once); any other text is appended to attributes.
    void ProcessAttributes(const std::vector<std::string>& attributeTexts);
};

using ShaderPropertyDeclList = std::vector<ShaderPropertyDecl>;

void AddColorProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                      const std::vector<std::string>& attributes, const float value[4]);
void AddVectorProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                       const std::vector<std::string>& attributes, const float value[4]);
void AddFloatProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                      const std::vector<std::string>& attributes, float value);
void AddRangeProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                      const std::vector<std::string>& attributes, float value, float minimum, float maximum);
void AddTextureProperty(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                        const std::vector<std::string>& attributes, const TexturePropertyDefault& texture);

// The root: owns the whole tree and the arena its parse made it in (released after every node, so the root
// is neither copied nor moved; it is handed out behind a pointer).
struct ParsedShader
{
    ParsedShader() : subShaders(&arena) {}
    ParsedShader(const ParsedShader&) = delete;
    ParsedShader& operator=(const ParsedShader&) = delete;

    ParseArena arena; // first: released after every member below
    ShaderPropertyDeclList properties;
    ParseList<ParseNodePtr<ParsedSubShader>> subShaders;
    std::string name;
    std::string customEditor;
    std::string fallback;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};

// Frees a tree (null is ignored).
void DestroyParsedShader(ParsedShader* shader);
