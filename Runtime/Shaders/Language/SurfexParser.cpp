/*
 * Turns the text of a shader into a tree of sub-shaders, passes and programs by recursive descent,
 * with one token of lookahead. ParseShaderText prepares the context, the root render state and the
 * arena, then ParseShaderTokens runs a parser over the scanner's token queue. Render state travels
 * on a stack in the context: categories, sub-shaders and the material, fog and stencil blocks push
 * a copy and edit it, while a pass keeps the state it was read into. Grammar functions return
 * false on failure, which unwinds to Run; the first failure sets the result code, and a failed
 * parse yields a null tree.
 */
#include "Runtime/Shaders/Language/SurfexParser.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Surfex
{
namespace
{
// Leaves the calling function with false as soon as a step fails, so nothing after it runs, a
// PopState included. The do/while wrapper makes it one statement, which lets it stand in an
// unbraced if/else as in ParseStencilBlock. It suits functions that return bool: in
// ParseStateCommand the false would become 0, which there means that no command starts here.
#define PARSE_TRY(expression)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(expression))                                                                                   \
            return false;                                                                                    \
    } while (0)

// Numbers stored as integers are truncated toward zero; values beyond the 32-bit range saturate.
int32_t TruncateToInt(float value)
{
    // NaN is the one value unequal to itself. It becomes 0 here because both range tests below are
    // false for it and casting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // The limit is written as 2^31 because INT32_MAX has no exact float; the nearest float below
    // 2^31 is 2147483520. So 3e9 gives INT32_MAX, -3e9 gives INT32_MIN, and -3.7 reaches the cast
    // and gives -3.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Stores a render-state value as one 8-byte write: a copy that reads it back soon after (the alpha factors of
// "Blend", the state of a pass) then takes it from the store in flight instead of waiting for two halves.
[[gnu::always_inline]] inline void SetValue(StateFloat& out, float value, int32_t nameID)
{
    // The packing below depends on this layout. Reordering or widening the fields of StateFloat
    // stops the build here instead of mixing up the two values.
    static_assert(sizeof(StateFloat) == 8 && offsetof(StateFloat, val) == 0 && offsetof(StateFloat, nameID) == 4);
    uint32_t valueBits = 0;
    std::memcpy(&valueBits, &value, sizeof(valueBits));
    // For 1.0f and a nameID of -1 the word is 0xFFFFFFFF3F800000. The shift relies on a
    // little-endian target, where the low half, the float, lands at offset 0.
    const uint64_t both = uint64_t(valueBits) | (uint64_t(static_cast<uint32_t>(nameID)) << 32);
    std::memcpy(static_cast<void*>(&out), &both, sizeof(both));
}

// Whether two short texts (names of keywords and platforms) hold the same bytes, without a library call:
// eight bytes at a time, the last eight overlapping the ones before; texts of fewer byte by byte.
[[gnu::always_inline]] inline bool SameShortText(std::string_view a, std::string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    // Below eight bytes the final load would start before the text, so these sizes take the byte
    // loop. Two empty texts come out equal.
    if (size < 8)
    {
        for (size_t i = 0; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // Copying with memcpy lets the eight bytes start at any address; reading through a cast
    // pointer would need alignment and break the aliasing rules.
    auto eight = [](const char* bytes) {
        uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    };
    // With 20 bytes the loop compares 0-7 and 8-15 and the last load covers 12-19. With exactly 8
    // or 16 bytes the strict comparison leaves the final eight to the return line, so they are not
    // loaded twice.
    for (size_t i = 0; i + 8 < size; i += 8)
        if (eight(a.data() + i) != eight(b.data() + i))
            return false;
    return eight(a.data() + size - 8) == eight(b.data() + size - 8);
}

// A token's text made terminated for a look-up that takes a C string, in the parse's temporary-text stack
// and given back when it goes out of scope (the texts of one action come and go in stack order). Token
// texts are views into the shader text; only these short-lived copies are made.
class TempText
{
public:
    TempText(StackAllocator& stack, std::string_view text) : m_Stack(stack)
    {
        // The extra byte is for the terminator. After a null return m_Text stays null, and that is
        // what sends c_str to the fallback string and keeps the destructor from giving back a
        // block it does not have.
        m_Text = static_cast<char*>(stack.Allocate(text.size() + 1, 16));
        if (m_Text == nullptr)
        {
            m_Fallback.assign(text); // neither the block nor the overflow label had room
            return;
        }
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty())
            std::memcpy(m_Text, text.data(), text.size());
        m_Text[text.size()] = '\0';
    }
    ~TempText()
    {
        // Giving blocks back in reverse order holds as long as these objects are scoped
        // temporaries; keeping one in a member or a container would break the stack order.
        if (m_Text != nullptr)
            m_Stack.Deallocate(m_Text);
    }
    // A copy would give the same block back twice. Terminated can still return one by value,
    // because the returned temporary is built directly in its final place.
    TempText(const TempText&) = delete;
    TempText& operator=(const TempText&) = delete;

    const char* c_str() const { return m_Text != nullptr ? m_Text : m_Fallback.c_str(); }

private:
    StackAllocator& m_Stack;
    char* m_Text = nullptr;
    std::string m_Fallback;
};

// Parse-stack states one nesting level of categories holds ("Category", "{", the state list, the body).
constexpr int kStatesPerCategory = 4;
// States below the first category: the file, its name, "{", the properties and the body.
constexpr int kStatesAtTop = 5;

// The parser of one text. Its look-up caches hold views into that text and m_Result is not cleared
// after a failure, so it is made anew for each parse. The lists and optional parts share a
// convention: a token they cannot use is left in place for the caller, whose Expect decides
// whether it is an error.
class SurfexParser
{
public:
    // The queue's cursor is fetched here once and then moved by the parser, which is why
    // ParseShaderText begins the text before the parser is made.
    explicit SurfexParser(ParseContext& context)
        : m_Context(context), m_Scanner(context.scanner), m_Token(context.scanner.QueueCursor())
    {
    }

    int Run()
    {
        // A false return normally comes with m_Result already set by SyntaxError or
        // MemoryExhausted. This covers a false that set nothing, so that a failed parse does not
        // count as accepted.
        if (!ParseShaderFile() && m_Result == kParseAccepted)
            m_Result = kParseSyntaxError;
        // On failure the reporting functions have already told the scanner where the parser
        // stands; for an accepted text it is done here.
        if (m_Result == kParseAccepted)
            m_Scanner.HandedOutBefore(m_Token);
        return m_Result;
    }

private:
    // The token accessors are inlined into the grammar's functions: the lookahead is the scanner's queue
    // entry at the parser's own cursor, read in place (one load of its code and a predicted branch per
    // look, a pointer step per token taken); only an exhausted queue calls the scanner. The scanner learns
    // where the parser stands only before a message: a syntax error is reported at the token looked at
    // (after it, as a token handed out), every other message after the last token taken.
    [[gnu::always_inline]] int Peek() { return Lookahead()->token; }
    [[gnu::always_inline]] const SurfexScanner::QueuedToken* Lookahead()
    {
        const SurfexScanner::QueuedToken* token = m_Token;
        // An entry with this code marks the end of what is queued. Refill answers with the
        // position to read from, which need not be the one passed in, so the new pointer is stored
        // before it is used. A pointer kept from an earlier look must not be relied on afterwards.
        if (token->token == SurfexScanner::kTokenNoneQueued) [[unlikely]]
        {
            token = Refill(token);
            m_Token = token;
        }
        return token;
    }
    [[gnu::noinline]] const SurfexScanner::QueuedToken* Refill(const SurfexScanner::QueuedToken* token)
    {
        return m_Scanner.Refill(token);
    }
    // Takes the lookahead token; its value stays readable until the next Peek.
    [[gnu::always_inline]] const TokenValue& Take()
    {
        // Going through Lookahead rather than m_Token makes this correct with or without a Peek
        // before it: at the end of the queue the refill comes first and the step is made from the
        // fresh entry.
        const SurfexScanner::QueuedToken* token = Lookahead();
        m_Token = token + 1;
        return token->value;
    }
    [[gnu::always_inline]] bool Expect(int token)
    {
        // A mismatch takes nothing, so that the error is reported at the offending token.
        if (Peek() != token)
            return SyntaxError();
        Take();
        return true;
    }
    bool ExpectText(int token, std::string& out)
    {
        if (Peek() != token)
            return SyntaxError();
        // Copies the bytes into the string's own storage, so what is stored does not depend on the
        // shader text staying alive, unlike a view from ExpectView.
        out.assign(Take().text);
        return true;
    }
    // The token's text as a view into the shader text (valid for the whole parse).
    [[gnu::always_inline]] bool ExpectView(int token, std::string_view& out)
    {
        if (Peek() != token)
            return SyntaxError();
        out = Take().text;
        return true;
    }
    [[gnu::always_inline]] bool ExpectNumber(float& out)
    {
        if (Peek() != kTokenNumber)
            return SyntaxError();
        out = Take().number;
        return true;
    }
    [[gnu::always_inline]] bool ExpectInteger(int token, int32_t& out)
    {
        if (Peek() != token)
            return SyntaxError();
        out = Take().integer;
        return true;
    }
    [[gnu::noinline, gnu::cold]] bool SyntaxError()
    {
        // The first failure wins: further calls while the parse unwinds change neither the message
        // nor the code. The function returns false in any case, so that a grammar function can end
        // with "return SyntaxError()".
        if (m_Result == kParseAccepted)
        {
            // The grammar reports a syntax error at the token it has looked at (none past the queue's end).
            const SurfexScanner::QueuedToken* const looked = m_Token;
            m_Scanner.HandedOutBefore(looked->token != SurfexScanner::kTokenNoneQueued ? looked + 1 : looked);
            m_Scanner.ReportParseError("syntax error");
            m_Result = kParseSyntaxError;
        }
        return false;
    }
    bool MemoryExhausted()
    {
        if (m_Result == kParseAccepted)
        {
            m_Scanner.HandedOutBefore(m_Token);
            m_Scanner.ReportParseError("memory exhausted");
            m_Result = kParseMemoryExhausted;
        }
        return false;
    }
    // Reports a problem the grammar can carry on from: m_Result stays as it is, so a text with
    // such errors can still be accepted and yield a tree. The line is asked of the scanner, which
    // therefore has to be told the parser's position first. Without an error sink the message is
    // dropped.
    void AddError(const std::string& message)
    {
        m_Scanner.HandedOutBefore(m_Token);
        if (m_Context.errors != nullptr)
            m_Context.errors->AddShaderError(message, m_Scanner.GetLine(), false);
    }
    // The temporary lives to the end of the full expression that makes it. The C string is
    // therefore valid during the look-ups of PropertyID and TagID, but a pointer to it must not be
    // kept beyond them.
    TempText Terminated(std::string_view text) { return TempText(m_Context.tempStrings, text); }
    int32_t PropertyID(std::string_view name) { return ShaderPropertyName::Init(Terminated(name).c_str()); }
    ShaderTagID TagID(std::string_view text) { return GetShaderTagID(Terminated(text).c_str()); }
    // The channel of a binding's source name; the last name asked is kept (sub-programs bind the same few).
    int VertexChannel(std::string_view name)
    {
        // The null data pointer marks the cache as unused. Comparing the names alone would take an
        // empty name for one already looked up and answer with the initial -1.
        if (m_LastChannelName.data() == nullptr || name != m_LastChannelName)
        {
            m_LastChannelName = name;
            m_LastChannel = GetVertexChannelFromName(name);
        }
        return m_LastChannel;
    }
    // Whether the renderer skips a sub-program of these platforms; the last two texts asked are kept (the
    // variants of a program repeat the same few, often two in turn).
    bool RendererExcluded(std::string_view platforms)
    {
        // For texts A, B, A, B the first two are looked up and the next two are found here. A
        // third text C then replaces A, the older entry, because m_NextPlatformsSlot switches
        // between 0 and 1 at each miss. A kept answer stays right as long as rendererKind does not
        // change during the parse.
        for (int i = 0; i < 2; ++i)
            if (m_LastPlatforms[i].data() != nullptr && SameShortText(platforms, m_LastPlatforms[i]))
                return m_LastPlatformsExcluded[i];
        const int slot = m_NextPlatformsSlot;
        m_NextPlatformsSlot ^= 1;
        m_LastPlatforms[slot] = platforms;
        m_LastPlatformsExcluded[slot] = IsRendererExcluded(m_Context.rendererKind, platforms);
        return m_LastPlatformsExcluded[slot];
    }
    int KeywordIndex(std::string_view name)
    {
        // A linear search over at most kKeywordCacheSize names. Once the table is full, further
        // names are looked up each time and not remembered, which changes the cost but not the
        // result.
        for (const auto& [known, index] : m_KeywordIndices)
            if (SameShortText(known, name))
                return index;
        std::string key(name);
        const int index = GetShaderKeywordIndex(key);
        if (m_KeywordIndices.size() < kKeywordCacheSize)
            m_KeywordIndices.emplace_back(std::move(key), index);
        return index;
    }
    // The memory of the tree's nodes, texts and lists: the result's arena.
    ParseArena& Arena() { return m_Context.result->arena; }

    bool ParseShaderFile();
    bool ParseProperties();
    bool ParsePropertyKind(ShaderPropertyDeclList& list, const std::string& name, const std::string& description,
                           const std::vector<std::string>& attributes);
    bool ParseVectorLiteral(float out[4]);
    bool ParseShaderBody(int depth);
    bool ParseCategory(int depth);
    bool ParseSubShader();
    bool ParseFallback();
    bool ParsePassBlock(ParseList<ParseNodePtr<ParserBasePass>>& passes);
    bool ParseGrabPassBody(ParserGrabPass& pass);
    bool ParseTagList(ShaderTagMap& tags);
    // 1: a command was read; 0: the lookahead starts no command; -1: failed.
    // Inlined into the one loop that calls it (one entry per state list rather than per command).
    [[gnu::always_inline]] int ParseStateCommand();
    bool ParseStateList();
    // The literal forms inline; a property reference (or a syntax error) out of line.
    [[gnu::always_inline]] bool ParseFloatValue(StateFloat& out);
    [[gnu::always_inline]] bool ParseKindValue(int kind, StateFloat& out);
    [[gnu::noinline]] bool ParseValueReference(StateFloat& out);
    bool ParseColorValue(StateColor& out);
    [[gnu::always_inline]] bool ParseFlagValue(StateFloat& out);
    bool ParseOnOff(bool& out);
    bool ParseMaterialBlock();
    bool ParseFogBlock();
    bool ParseStencilBlock();
    bool ParseChannelBindings();
    bool ParseTextureStage(ParserTexEnv& stage);
    bool ParseCombinerSourceExpression(int& out);
    bool ParseCombiner(uint32_t& out);
    bool ParseProgram();
    bool ParseSubProgram(ParsedProgram& program);
    // Inlined into the one loop that calls it.
    [[gnu::always_inline]] bool ParseSubProgramItem(ParsedSubProgram* subProgram);

    // Has to stay declared before m_ProgramSlots, whose default initializer reads it: members are
    // initialized in the order of their declaration.
    ParseContext& m_Context;
    SurfexScanner& m_Scanner;
    // The lookahead: the scanner's queue entry to read next.
    const SurfexScanner::QueuedToken* m_Token;
    // Where a "Program" block goes: the slots of the pass being read, else the context's pending slots
    // (which the next pass empties; m_PendingProgramsUsed: they may hold one).
    std::array<ParseNodePtr<ParsedProgram>, kProgramTypeCount>* m_ProgramSlots = &m_Context.pendingPrograms;
    bool m_PendingProgramsUsed = false;
    std::vector<std::string_view> m_Keywords;
    // Keyword names this parse has looked up and their indices (a name keeps its index once it has one).
    static constexpr size_t kKeywordCacheSize = 32;
    std::vector<std::pair<std::string, int>> m_KeywordIndices;
    // The last look-ups of VertexChannel and RendererExcluded (views of the shader text; null: none yet).
    std::string_view m_LastChannelName;
    int m_LastChannel = -1;
    std::string_view m_LastPlatforms[2];
    bool m_LastPlatformsExcluded[2] = {false, false};
    int m_NextPlatformsSlot = 0;
    // Leaves kParseAccepted at most once. A grammar function that returns false is expected to
    // have set it through SyntaxError or MemoryExhausted, or to pass on a false from one that did.
    int m_Result = kParseAccepted;
};

bool SurfexParser::ParseShaderFile()
{
    PARSE_TRY(Expect(kTokenShader));
    PARSE_TRY(ExpectText(kTokenStringLit, m_Context.shaderName));
    // The result gets its own copy. The one in the context is what ParseShaderText hands out, and
    // that happens even when the parse fails further on.
    m_Context.result->name = m_Context.shaderName;
    PARSE_TRY(Expect('{'));
    PARSE_TRY(ParseProperties());
    PARSE_TRY(ParseShaderBody(0));
    PARSE_TRY(Expect('}'));
    // Anything but the end of the text after the closing brace makes the whole shader fail.
    PARSE_TRY(Expect(kTokenEnd));
    return true;
}

bool SurfexParser::ParseProperties()
{
    // The block is optional; without it no token is taken and the result's properties stay as they
    // are.
    if (Peek() != kTokenProperties)
        return true;
    Take();
    PARSE_TRY(Expect('{'));
    // Gathered apart and moved into the result after the closing brace, so a block that breaks off
    // half-way leaves the result's properties untouched.
    ShaderPropertyDeclList list;
    while (Peek() == kTokenBracketName || Peek() == kTokenIdent)
    {
        // Made anew for each property, so attributes do not carry over: in "[A] [B] _X (...) _Y
        // (...)" the first property gets two and the second none. A bracketed name is enough to
        // enter the loop, so one with no property behind it fails at the ExpectText below.
        std::vector<std::string> attributes;
        while (Peek() == kTokenBracketName)
            attributes.emplace_back(Take().text);
        std::string name, description;
        PARSE_TRY(ExpectText(kTokenIdent, name));
        PARSE_TRY(Expect('('));
        PARSE_TRY(ExpectText(kTokenStringLit, description));
        PARSE_TRY(Expect(','));
        PARSE_TRY(ParsePropertyKind(list, name, description, attributes));
    }
    PARSE_TRY(Expect('}'));
    m_Context.result->properties = std::move(list);
    return true;
}

// Entered after the opening parenthesis, the description and the comma. Each case therefore starts
// at the kind and also takes the ')' that closes the header, before '=' and the default value. The
// switch only looks at the token, so an unknown kind is reported at the kind itself.
bool SurfexParser::ParsePropertyKind(ShaderPropertyDeclList& list, const std::string& name,
                                     const std::string& description, const std::vector<std::string>& attributes)
{
    float vector[4] = {0, 0, 0, 0};
    switch (Peek())
    {
    case kTokenColor:
        Take();
        PARSE_TRY(Expect(')'));
        PARSE_TRY(Expect('='));
        PARSE_TRY(ParseVectorLiteral(vector));
        AddColorProperty(list, name, description, attributes, vector);
        return true;
    case kTokenVector:
        Take();
        PARSE_TRY(Expect(')'));
        PARSE_TRY(Expect('='));
        PARSE_TRY(ParseVectorLiteral(vector));
        AddVectorProperty(list, name, description, attributes, vector);
        return true;
    case kTokenFloat:
        Take();
        PARSE_TRY(Expect(')'));
        PARSE_TRY(Expect('='));
        // The form of the default decides here, not the keyword: a Float with the default (1, 2,
        // 3) is declared as a vector property holding 1, 2, 3, 1.
        if (Peek() == '(')
        {
            PARSE_TRY(ParseVectorLiteral(vector));
            AddVectorProperty(list, name, description, attributes, vector);
            return true;
        }
        PARSE_TRY(ExpectNumber(vector[0]));
        AddFloatProperty(list, name, description, attributes, vector[0]);
        return true;
    case kTokenRange:
    {
        Take();
        float minimum = 0, maximum = 0, value = 0;
        PARSE_TRY(Expect('('));
        PARSE_TRY(ExpectNumber(minimum));
        PARSE_TRY(Expect(','));
        PARSE_TRY(ExpectNumber(maximum));
        // In "Range(0, 1)) = 0.5" the first parenthesis ends the limits and the second ends the
        // header opened in ParseProperties. The default comes last in the text but goes before the
        // limits in the call.
        PARSE_TRY(Expect(')'));
        PARSE_TRY(Expect(')'));
        PARSE_TRY(Expect('='));
        PARSE_TRY(ExpectNumber(value));
        AddRangeProperty(list, name, description, attributes, value, minimum, maximum);
        return true;
    }
    case kTokenTextureDim:
    {
        const int32_t dimension = Take().integer;
        PARSE_TRY(Expect(')'));
        PARSE_TRY(Expect('='));
        TexturePropertyDefault options;
        PARSE_TRY(ExpectText(kTokenStringLit, options.defaultTextureName));
        if (Peek() == '{')
        {
            Take();
            // The options may come in any order, and a repeated texGenMode or matrixName replaces
            // the earlier one. A lightmap mode is accepted and dropped. The first token that is no
            // option ends the loop and has to be the closing brace.
            for (;;)
            {
                const int token = Peek();
                if (token == kTokenTextureDim)
                    options.dimension = Take().integer;
                else if (token == kTokenTexGen)
                {
                    Take();
                    PARSE_TRY(ExpectInteger(kTokenTexGenMode, options.texGenMode));
                }
                else if (token == kTokenMatrix)
                {
                    Take();
                    PARSE_TRY(ExpectText(kTokenBracketName, options.matrixName));
                }
                else if (token == kTokenLightmapMode)
                    Take();
                else
                    break;
            }
            PARSE_TRY(Expect('}'));
        }
        options.dimension = dimension;
        AddTextureProperty(list, name, description, attributes, options);
        return true;
    }
    default:
        return SyntaxError();
    }
}

bool SurfexParser::ParseVectorLiteral(float out[4])
{
    PARSE_TRY(Expect('('));
    PARSE_TRY(ExpectNumber(out[0]));
    PARSE_TRY(Expect(','));
    PARSE_TRY(ExpectNumber(out[1]));
    PARSE_TRY(Expect(','));
    PARSE_TRY(ExpectNumber(out[2]));
    // A missing fourth number counts as 1, not as the 0 the caller's array starts with: (0.5,
    // 0.25, 1) gives 0.5, 0.25, 1, 1. On failure part of out may already be written, so callers
    // must not use it then.
    out[3] = 1.0f;
    if (Peek() == ',')
    {
        Take();
        PARSE_TRY(ExpectNumber(out[3]));
    }
    return Expect(')');
}

// Serves both the file and the inside of a category, so a fallback, dependency or custom editor
// written in a category goes to the same result as one at the top. Sub-shaders and dependencies
// add up, while a later custom editor replaces the earlier one. The first token that starts none
// of these ends the body and is left to the caller's Expect('}').
bool SurfexParser::ParseShaderBody(int depth)
{
    for (;;)
    {
        switch (Peek())
        {
        case kTokenCategory:
            PARSE_TRY(ParseCategory(depth + 1));
            break;
        case kTokenSubShader:
            PARSE_TRY(ParseSubShader());
            break;
        case kTokenFallback:
            PARSE_TRY(ParseFallback());
            break;
        case kTokenDependency:
        {
            Take();
            std::pair<std::string, std::string> dependency;
            PARSE_TRY(ExpectText(kTokenStringLit, dependency.first));
            PARSE_TRY(Expect('='));
            PARSE_TRY(ExpectText(kTokenStringLit, dependency.second));
            m_Context.result->dependencies.push_back(std::move(dependency));
            break;
        }
        case kTokenCustomEditor:
            Take();
            PARSE_TRY(ExpectText(kTokenStringLit, m_Context.result->customEditor));
            break;
        default:
            return true;
        }
    }
}

bool SurfexParser::ParseCategory(int depth)
{
    Take();
    // The outermost category has depth 1 and counts 5 + 4 = 9 states, one inside it 13. Since
    // ParseCategory and ParseShaderBody call each other, the limit also bounds the recursion on
    // the machine's stack. The test comes before the push, so a refused category has changed no
    // state.
    if (kStatesAtTop + depth * kStatesPerCategory > kMaxParseStackDepth)
        return MemoryExhausted();
    PARSE_TRY(Expect('{'));
    // State commands edit this copy. They reach the categories and sub-shaders inside this one and
    // are gone after PopState, so a sibling category starts from the outer state again.
    m_Context.PushStateCopy();
    PARSE_TRY(ParseStateList());
    PARSE_TRY(ParseShaderBody(depth));
    PARSE_TRY(Expect('}'));
    m_Context.PopState();
    return true;
}

// A command before one pass stays in force for the passes after it, because each pass block copies
// the state that is current at that point. The sub-shader's tags and lod come off the same state
// after the last pass, so a value set before the second pass counts for them too, and one
// inherited from an enclosing category counts if nothing replaced it.
bool SurfexParser::ParseSubShader()
{
    Take();
    PARSE_TRY(Expect('{'));
    m_Context.PushStateCopy();
    auto subShader = MakeParseNode<ParsedSubShader>(Arena(), Arena());
    // At least one pass; state commands may stand before each pass.
    do
    {
        // State commands after the last pass are an error: when anything but '}' follows a pass,
        // the loop demands another pass at the end of the list.
        PARSE_TRY(ParseStateList());
        PARSE_TRY(ParsePassBlock(subShader->passes));
    } while (Peek() != '}');
    Take();
    // Both have to be copied out before PopState, which discards the state they are read from.
    subShader->tags = m_Context.CurrentState().tags;
    subShader->lod = m_Context.CurrentState().lod;
    m_Context.PopState();
    m_Context.result->subShaders.push_back(std::move(subShader));
    return true;
}

bool SurfexParser::ParseFallback()
{
    Take();
    if (Peek() == kTokenOffValue)
    {
        Take();
        m_Context.result->fallbackOff = true;
        return true;
    }
    PARSE_TRY(ExpectText(kTokenStringLit, m_Context.result->fallback));
    if (Peek() == ',')
    {
        Take();
        // The number after the comma has to be there for the syntax, but its value is not kept.
        float ignored = 0;
        PARSE_TRY(ExpectNumber(ignored));
    }
    return true;
}

bool SurfexParser::ParsePassBlock(ParseList<ParseNodePtr<ParserBasePass>>& passes)
{
    switch (Peek())
    {
    case kTokenPass:
    {
        Take();
        PARSE_TRY(Expect('{'));
        // The block's state is read into the pass's own copy of the current state; it leaves the stack
        // when this block ends, read or not.
        auto pass = MakeParseNode<ParserPass>(Arena(), m_Context.CurrentState());
        m_Context.PushOwnState(pass->state);
        // The programs of the block go straight into the pass's slots (empty here); those left from state
        // lists outside a pass are dropped, as a pass empties the pending slots on entry.
        if (m_PendingProgramsUsed)
        {
            for (auto& slot : m_Context.pendingPrograms)
                slot.reset();
            m_PendingProgramsUsed = false;
        }
        m_ProgramSlots = &pass->programs;
        // Runs on each way out, the early returns of PARSE_TRY included, which would skip a plain
        // PopState at the end. It is declared after the pass and so destroyed before it: the state
        // stack and m_ProgramSlots stop pointing into the node while the node still exists.
        struct PopAtEnd
        {
            SurfexParser& parser;
            ~PopAtEnd()
            {
                parser.m_Context.PopState();
                parser.m_ProgramSlots = &parser.m_Context.pendingPrograms;
            }
        } popAtEnd{*this};
        PARSE_TRY(ParseStateList());
        std::vector<ParserTexEnv> stages;
        // Texture stages close the block. A state command after a SetTexture is not read any more
        // and fails at the Expect('}') below.
        while (Peek() == kTokenSetTexture)
        {
            ParserTexEnv stage;
            PARSE_TRY(ParseTextureStage(stage));
            stages.push_back(stage);
        }
        PARSE_TRY(Expect('}'));
        pass->textureStages = std::move(stages);
        // A pass joins the list once it is closed, so a failed one leaves no entry. Moving the
        // pointer does not move the node, and the state on the stack stays in place until popAtEnd
        // runs.
        passes.push_back(std::move(pass));
        return true;
    }
    case kTokenGrabPass:
    {
        Take();
        PARSE_TRY(Expect('{'));
        auto pass = MakeParseNode<ParserGrabPass>(Arena());
        PARSE_TRY(ParseGrabPassBody(*pass));
        PARSE_TRY(Expect('}'));
        passes.push_back(std::move(pass));
        return true;
    }
    case kTokenUsePass:
    {
        Take();
        auto pass = MakeParseNode<ParserUsePass>(Arena());
        PARSE_TRY(ExpectText(kTokenStringLit, pass->passName));
        passes.push_back(std::move(pass));
        return true;
    }
    default:
        return SyntaxError();
    }
}

bool SurfexParser::ParseGrabPassBody(ParserGrabPass& pass)
{
    // The items may come in any order, and the body may be empty. Tag lists are merged, while a
    // repeated name or texture name replaces the earlier one.
    for (;;)
    {
        switch (Peek())
        {
        case kTokenTags:
        {
            Take();
            PARSE_TRY(Expect('{'));
            ShaderTagMap tags;
            PARSE_TRY(ParseTagList(tags));
            PARSE_TRY(Expect('}'));
            MergeShaderTags(pass.tags, tags);
            break;
        }
        case kTokenName:
        {
            Take();
            std::string_view name;
            PARSE_TRY(ExpectView(kTokenStringLit, name));
            AssignUpperASCII(pass.name, name);
            break;
        }
        case kTokenStringLit:
            pass.textureName.assign(Take().text);
            break;
        default:
            return true;
        }
    }
}

bool SurfexParser::ParseTagList(ShaderTagMap& tags)
{
    for (;;)
    {
        const int token = Peek();
        if (token != kTokenIdent && token != kTokenStringLit)
            return true;
        const ShaderTagID key = TagID(Take().text);
        PARSE_TRY(Expect('='));
        // The value must be the same kind of token as its key: "A" = "B" and A = B are both read,
        // but "A" = B is a syntax error at B. Pairs follow each other without a separator, and a
        // repeated key keeps its last value.
        if (Peek() != token)
            return SyntaxError();
        tags[key] = TagID(Take().text);
    }
}

bool SurfexParser::ParseStateList()
{
    for (;;)
    {
        // Zero means that the token belongs to the caller and has not been taken, so an empty list
        // succeeds as well.
        const int read = ParseStateCommand();
        if (read < 0)
            return false;
        if (read == 0)
            return true;
    }
}

bool SurfexParser::ParseValueReference(StateFloat& out)
{
    if (Peek() == kTokenBracketName)
    {
        // A nameID of -1 marks a literal in val. A reference is the opposite case: val is 0 and
        // nameID holds the ID of the property. As the value parsers for numbers, keywords and
        // flags all end up here, a bracketed name is accepted by each of them.
        SetValue(out, 0.0f, PropertyID(Take().text));
        return true;
    }
    return SyntaxError();
}

inline bool SurfexParser::ParseFloatValue(StateFloat& out)
{
    if (Peek() == kTokenNumber)
    {
        SetValue(out, Take().number, -1);
        return true;
    }
    return ParseValueReference(out);
}

inline bool SurfexParser::ParseKindValue(int kind, StateFloat& out)
{
    // The token code in kind is what the caller accepts, so a word of another family, such as a
    // blend factor after ZTest, fails. The number the scanner attached to the word is stored as a
    // float, like a literal number.
    if (Peek() == kind)
    {
        SetValue(out, float(Take().integer), -1);
        return true;
    }
    return ParseValueReference(out);
}

bool SurfexParser::ParseColorValue(StateColor& out)
{
    // One property can stand for the whole colour: its ID goes into the colour's own nameID and
    // the components become literal zeros. The other form sets that nameID to -1 and lets each
    // component be a number or a property, so (1, [_G], 0) gives 1, the ID of _G, 0 and a fourth
    // component of 1.
    if (Peek() == kTokenBracketName)
    {
        out = StateColor();
        for (StateFloat& component : out.comps)
            component = {0.0f, -1};
        out.nameID = PropertyID(Take().text);
        return true;
    }
    PARSE_TRY(Expect('('));
    // Filled on the side, so that a colour that breaks off half-way leaves out unchanged.
    StateColor color;
    PARSE_TRY(ParseFloatValue(color.comps[0]));
    PARSE_TRY(Expect(','));
    PARSE_TRY(ParseFloatValue(color.comps[1]));
    PARSE_TRY(Expect(','));
    PARSE_TRY(ParseFloatValue(color.comps[2]));
    color.comps[3] = {1.0f, -1};
    if (Peek() == ',')
    {
        Take();
        PARSE_TRY(ParseFloatValue(color.comps[3]));
    }
    PARSE_TRY(Expect(')'));
    color.nameID = -1;
    out = color;
    return true;
}

inline bool SurfexParser::ParseFlagValue(StateFloat& out)
{
    switch (Peek())
    {
    case kTokenOnValue:
        Take();
        out = {1.0f, -1};
        return true;
    case kTokenOffValue:
        Take();
        out = {0.0f, -1};
        return true;
    default:
        return ParseValueReference(out);
    }
}

bool SurfexParser::ParseOnOff(bool& out)
{
    // A bool has no room for a property ID, so a bracketed name is a syntax error here, unlike in
    // ParseFlagValue.
    if (Peek() != kTokenOnValue && Peek() != kTokenOffValue)
        return SyntaxError();
    out = Peek() == kTokenOnValue;
    Take();
    return true;
}

// Works on a pushed copy of the state and hands five values to the state below it after the
// closing brace. A field added to the loop has to be added to that hand-over too, or PopState
// discards it. The fog and stencil blocks follow the same pattern.
bool SurfexParser::ParseMaterialBlock()
{
    PARSE_TRY(Expect('{'));
    m_Context.PushStateCopy();
    for (;;)
    {
        ParsedRenderState& state = m_Context.CurrentState();
        const int token = Peek();
        if (token == kTokenAmbient || token == kTokenDiffuse || token == kTokenSpecular || token == kTokenEmission)
        {
            Take();
            StateColor& target = token == kTokenAmbient   ? state.matAmbient
                                 : token == kTokenDiffuse ? state.matDiffuse
                                 : token == kTokenSpecular ? state.matSpecular
                                                           : state.matEmission;
            PARSE_TRY(ParseColorValue(target));
        }
        else if (token == kTokenShininess)
        {
            Take();
            PARSE_TRY(ParseFloatValue(state.shininess));
        }
        else
            break;
    }
    PARSE_TRY(Expect('}'));
    // Inner is the state about to be popped, so the values are copied out before PopState and
    // neither reference is used after it.
    const ParsedRenderState& inner = m_Context.CurrentState();
    ParsedRenderState& outer = m_Context.OuterState();
    outer.matDiffuse = inner.matDiffuse;
    outer.matAmbient = inner.matAmbient;
    outer.matSpecular = inner.matSpecular;
    outer.matEmission = inner.matEmission;
    outer.shininess = inner.shininess;
    m_Context.PopState();
    return true;
}

bool SurfexParser::ParseFogBlock()
{
    PARSE_TRY(Expect('{'));
    m_Context.PushStateCopy();
    for (;;)
    {
        ParsedRenderState& state = m_Context.CurrentState();
        const int token = Peek();
        if (token == kTokenColor)
        {
            Take();
            PARSE_TRY(ParseColorValue(state.fogColor));
        }
        else if (token == kTokenMode)
        {
            Take();
            PARSE_TRY(ExpectInteger(kTokenFogMode, state.fogMode));
        }
        else if (token == kTokenDensity)
        {
            Take();
            PARSE_TRY(ParseFloatValue(state.fogDensity));
        }
        else if (token == kTokenRange)
        {
            Take();
            // Start and end come as a pair; a range with a single number is a syntax error.
            PARSE_TRY(ParseFloatValue(state.fogStart));
            PARSE_TRY(Expect(','));
            PARSE_TRY(ParseFloatValue(state.fogEnd));
        }
        else
            break;
    }
    PARSE_TRY(Expect('}'));
    const ParsedRenderState& inner = m_Context.CurrentState();
    ParsedRenderState& outer = m_Context.OuterState();
    outer.fogColor = inner.fogColor;
    outer.fogMode = inner.fogMode;
    outer.fogDensity = inner.fogDensity;
    outer.fogStart = inner.fogStart;
    outer.fogEnd = inner.fogEnd;
    m_Context.PopState();
    return true;
}

bool SurfexParser::ParseStencilBlock()
{
    PARSE_TRY(Expect('{'));
    m_Context.PushStateCopy();
    for (;;)
    {
        ParsedRenderState& state = m_Context.CurrentState();
        // Each keyword selects where its value goes and which parser reads it. For the operations
        // kind stays kTokenStencilOp; comparisons switch it to kTokenCompareFunc, the reference
        // and the masks to kTokenNumber. A target that is still null means the token is no stencil
        // keyword, which ends the loop. The plain keywords write to state.stencil alone and leave
        // the front and back values as they were.
        StateFloat* target = nullptr;
        int kind = kTokenStencilOp;
        switch (Peek())
        {
        case kTokenRef: target = &state.stencilRef; kind = kTokenNumber; break;
        case kTokenReadMask: target = &state.stencilReadMask; kind = kTokenNumber; break;
        case kTokenWriteMask: target = &state.stencilWriteMask; kind = kTokenNumber; break;
        case kTokenComp: target = &state.stencil.comp; kind = kTokenCompareFunc; break;
        case kTokenStencilPass: target = &state.stencil.pass; break;
        case kTokenFail: target = &state.stencil.fail; break;
        case kTokenZFail: target = &state.stencil.zFail; break;
        case kTokenCompFront: target = &state.stencilFront.comp; kind = kTokenCompareFunc; break;
        case kTokenPassFront: target = &state.stencilFront.pass; break;
        case kTokenFailFront: target = &state.stencilFront.fail; break;
        case kTokenZFailFront: target = &state.stencilFront.zFail; break;
        case kTokenCompBack: target = &state.stencilBack.comp; kind = kTokenCompareFunc; break;
        case kTokenPassBack: target = &state.stencilBack.pass; break;
        case kTokenFailBack: target = &state.stencilBack.fail; break;
        case kTokenZFailBack: target = &state.stencilBack.zFail; break;
        default: break;
        }
        if (target == nullptr)
            break;
        Take();
        if (kind == kTokenNumber)
            PARSE_TRY(ParseFloatValue(*target));
        else
            PARSE_TRY(ParseKindValue(kind, *target));
    }
    PARSE_TRY(Expect('}'));
    const ParsedRenderState& inner = m_Context.CurrentState();
    ParsedRenderState& outer = m_Context.OuterState();
    outer.stencil = inner.stencil;
    outer.stencilFront = inner.stencilFront;
    outer.stencilBack = inner.stencilBack;
    outer.stencilReadMask = inner.stencilReadMask;
    outer.stencilWriteMask = inner.stencilWriteMask;
    outer.stencilRef = inner.stencilRef;
    m_Context.PopState();
    return true;
}

bool SurfexParser::ParseChannelBindings()
{
    PARSE_TRY(Expect('{'));
    // Collected here and merged into the current state after the closing brace, so a block that
    // fails leaves the state's channels alone.
    ParsedChannelBindings bindings;
    // At least one binding.
    do
    {
        PARSE_TRY(Expect(kTokenBind));
        std::string_view source;
        PARSE_TRY(ExpectView(kTokenStringLit, source));
        PARSE_TRY(Expect(','));
        int32_t target = 0;
        PARSE_TRY(ExpectInteger(kTokenBindTarget, target));
        // Problems found while binding can go to the error sink here; the bindings of a
        // sub-program pass null in its place.
        bindings.Bind(VertexChannel(source), target, true, m_Context.errors);
    } while (Peek() == kTokenBind);
    PARSE_TRY(Expect('}'));
    bindings.MergeInto(m_Context.CurrentState().channels);
    return true;
}

// Takes the keyword of one command, then writes its value into the current state. Repeated
// commands overwrite, so of two ZWrite lines before a pass the second counts, while tags and
// channel bindings are merged. A command without a case here ends the state list at its keyword,
// and the caller then reports it as a syntax error.
inline int SurfexParser::ParseStateCommand()
{
    ParsedRenderState& state = m_Context.CurrentState();
    auto done = [](bool ok) { return ok ? 1 : -1; };
    switch (Peek())
    {
    case kTokenLOD:
    {
        Take();
        float lod = 0;
        if (!ExpectNumber(lod))
            return -1;
        state.lod = TruncateToInt(lod);
        return 1;
    }
    case kTokenName:
    {
        Take();
        std::string_view name;
        if (!ExpectView(kTokenStringLit, name))
            return -1;
        AssignUpperASCII(state.name, name);
        return 1;
    }
    case kTokenTags:
    {
        Take();
        ShaderTagMap tags;
        if (!Expect('{') || !ParseTagList(tags) || !Expect('}'))
            return -1;
        // The list is read into a map of its own first, so one that fails leaves the state's tags
        // alone. An empty list does not ask for write access to them at all.
        if (!tags.empty())
            MergeShaderTags(m_Context.CurrentState().tags.Mutable(), tags);
        return 1;
    }
    case kTokenBindChannels:
        Take();
        return done(ParseChannelBindings());
    case kTokenMaterial:
        Take();
        return done(ParseMaterialBlock());
    case kTokenFog:
        Take();
        return done(ParseFogBlock());
    case kTokenStencil:
        Take();
        return done(ParseStencilBlock());
    case kTokenColor:
        Take();
        return done(ParseColorValue(state.color));
    case kTokenLighting:
        Take();
        return done(ParseOnOff(state.lighting));
    case kTokenAlphaToMask:
        Take();
        return done(ParseFlagValue(state.alphaToMask));
    case kTokenZTest:
        Take();
        // On and Off have token codes of their own, which ParseKindValue would refuse, so they are
        // tested first. They store 4 and 0, the same numbers the alpha test stores for On and Off.
        if (Peek() == kTokenOnValue)
        {
            Take();
            state.zTest = {4.0f, -1};
            return 1;
        }
        if (Peek() == kTokenOffValue)
        {
            Take();
            state.zTest = {0.0f, -1};
            return 1;
        }
        return done(ParseKindValue(kTokenCompareFunc, state.zTest));
    case kTokenZWrite:
        Take();
        return done(ParseFlagValue(state.zWrite));
    case kTokenColorMaterial:
        Take();
        return done(ExpectInteger(kTokenColorMaterialMode, state.colorMaterial));
    case kTokenColorMask:
        Take();
        if (Peek() == kTokenOffValue)
        {
            Take();
            state.colorMask = {0.0f, -1};
            return 1;
        }
        return done(ParseKindValue(kTokenColorMaskBits, state.colorMask));
    case kTokenAlphaTest:
        Take();
        // Off stands alone, while the other forms need a reference value after the function: On
        // followed by 0.5 stores 4 and 0.5, and leaving out the 0.5 is a syntax error.
        if (Peek() == kTokenOffValue)
        {
            Take();
            state.alphaTestFunc = {0.0f, -1}; // the reference stays
            return 1;
        }
        if (Peek() == kTokenOnValue)
        {
            Take();
            state.alphaTestFunc = {4.0f, -1};
        }
        else if (!ParseKindValue(kTokenCompareFunc, state.alphaTestFunc))
            return -1;
        return done(ParseFloatValue(state.alphaTestRef));
    case kTokenCull:
        Take();
        if (Peek() == kTokenOffValue)
        {
            Take();
            state.cull = {0.0f, -1};
            return 1;
        }
        return done(ParseKindValue(kTokenCullFace, state.cull));
    case kTokenBlend:
    {
        Take();
        if (Peek() == kTokenOffValue)
        {
            Take();
            // Off has no flag of its own in the state; it is stored as the factor 1 for the source
            // and 0 for the destination, for colour and alpha alike.
            state.srcBlend = state.srcBlendAlpha = {1.0f, -1};
            state.dstBlend = state.dstBlendAlpha = {0.0f, -1};
            return 1;
        }
        // Both factors are read before either is stored, so a bad second factor leaves the state
        // unchanged. The pair goes to colour and alpha, and an optional second pair then
        // overwrites the alpha side: "A B" gives both sides A and B, while "A B, C D" gives the
        // colour A and B and the alpha C and D.
        StateFloat source, destination;
        if (!ParseKindValue(kTokenBlendFactor, source) || !ParseKindValue(kTokenBlendFactor, destination))
            return -1;
        state.srcBlend = state.srcBlendAlpha = source;
        state.dstBlend = state.dstBlendAlpha = destination;
        if (Peek() == ',')
        {
            Take();
            if (!ParseKindValue(kTokenBlendFactor, state.srcBlendAlpha) ||
                !ParseKindValue(kTokenBlendFactor, state.dstBlendAlpha))
                return -1;
        }
        return 1;
    }
    case kTokenBlendOp:
    {
        Take();
        StateFloat operation;
        if (!ParseKindValue(kTokenBlendOperation, operation))
            return -1;
        state.blendOp = state.blendOpAlpha = operation;
        // As with the factors, one operation serves colour and alpha until a second one after a
        // comma replaces the alpha's.
        if (Peek() == ',')
        {
            Take();
            return done(ParseKindValue(kTokenBlendOperation, state.blendOpAlpha));
        }
        return 1;
    }
    case kTokenSeparateSpecular:
        Take();
        return done(ParseOnOff(state.separateSpecular));
    case kTokenOffset:
        Take();
        // The operator && works from left to right and stops at the first failure, which gives the
        // reading order: factor, comma, units.
        return done(ParseFloatValue(state.offsetFactor) && Expect(',') && ParseFloatValue(state.offsetUnits));
    case kTokenGpuProgramID:
    {
        Take();
        float id = 0;
        if (!ExpectNumber(id))
            return -1;
        state.gpuProgramID = TruncateToInt(id);
        return 1;
    }
    case kTokenProgram:
        Take();
        return done(ParseProgram());
    default:
        return 0;
    }
}

bool SurfexParser::ParseTextureStage(ParserTexEnv& stage)
{
    Take(); // SetTexture
    std::string_view name;
    PARSE_TRY(ExpectView(kTokenBracketName, name));
    stage = ParserTexEnv();
    if (Peek() == '{')
    {
        Take();
        // The settings may come in any order and a repeated one replaces the earlier. The first
        // token that is no setting ends the loop and has to be the closing brace; a stage without
        // braces keeps the defaults.
        for (;;)
        {
            const int token = Peek();
            if (token == kTokenConstantColor)
            {
                Take();
                PARSE_TRY(ParseColorValue(stage.constantColor));
                stage.hasConstantColor = true;
            }
            else if (token == kTokenCombine)
            {
                Take();
                uint32_t colorCombiner = 0;
                PARSE_TRY(ParseCombiner(colorCombiner));
                stage.colorCombiner = colorCombiner;
                stage.alphaCombiner = colorCombiner;
                if (Peek() == ',')
                {
                    Take();
                    uint32_t alphaCombiner = 0;
                    PARSE_TRY(ParseCombiner(alphaCombiner));
                    // Sets bit 2 in the bytes of both sources, which are bits 18 and 2 of the
                    // word: a combiner of 0x01020103 is stored as 0x01060107. Without a part after
                    // the comma the alpha has the colour's combiner as it is, without these added
                    // bits.
                    stage.alphaCombiner = alphaCombiner | 0x40004u;
                }
            }
            else if (token == kTokenMatrix)
            {
                Take();
                std::string_view matrix;
                PARSE_TRY(ExpectView(kTokenBracketName, matrix));
                stage.matrixName = PropertyID(matrix);
            }
            else
                break;
        }
        PARSE_TRY(Expect('}'));
    }
    // The name is a view into the shader text and not into the token, so it is still good after
    // the tokens of the block have been read.
    stage.textureName = PropertyID(name);
    return true;
}

bool SurfexParser::ParseCombinerSourceExpression(int& out)
{
    if (Peek() == kTokenOne)
    {
        Take();
        PARSE_TRY(Expect('-'));
        int32_t source = 0;
        PARSE_TRY(ExpectInteger(kTokenCombinerSource, source));
        // "One minus source" is coded as the source with bit 3 set: source number 2 becomes 10.
        out = source | 8;
        return true;
    }
    int32_t source = 0;
    PARSE_TRY(ExpectInteger(kTokenCombinerSource, source));
    out = source;
    return true;
}

// Packs a combiner into one word: the scale from bit 24 up, then the first source, the operation
// and the second source in a byte each. First source 2 times second source 1, doubled, has scale 2
// and operation 1, which gives 0x02020101. A source on its own has operation 0 and second source
// 0.
bool SurfexParser::ParseCombiner(uint32_t& out)
{
    int first = 0, second = 0, operation = 0;
    PARSE_TRY(ParseCombinerSourceExpression(first));
    switch (Peek())
    {
    case '+':
        Take();
        operation = 2;
        // The combined sign "+-" arrives as two tokens, so the minus is looked for after the plus
        // has been taken.
        if (Peek() == '-')
        {
            Take();
            operation = 3;
        }
        PARSE_TRY(ParseCombinerSourceExpression(second));
        break;
    case '-':
        Take();
        operation = 4;
        PARSE_TRY(ParseCombinerSourceExpression(second));
        break;
    case kTokenDot3:
        Take();
        operation = 6;
        PARSE_TRY(ParseCombinerSourceExpression(second));
        break;
    case kTokenDot3RGBA:
        Take();
        operation = 7;
        PARSE_TRY(ParseCombinerSourceExpression(second));
        break;
    case kTokenLerp:
    {
        Take();
        PARSE_TRY(Expect('('));
        // The source in the parentheses must be a plain one; the "one minus" form is not accepted
        // here. It becomes part of the operation byte, so source 3 gives 0x83, and the second
        // source follows after the parenthesis.
        int32_t source = 0;
        PARSE_TRY(ExpectInteger(kTokenCombinerSource, source));
        PARSE_TRY(Expect(')'));
        operation = 0x80 + source;
        PARSE_TRY(ParseCombinerSourceExpression(second));
        break;
    }
    case '*':
    {
        Take();
        // What this operand is depends on the token after it. With a sign there are three sources:
        // the middle one is added to the operation code and the one after the sign becomes the
        // second. For a middle source of 9 the operation is 0xA9 for "a * b + c", 0xC9 for "a * b
        // +- c" and 0xE9 for "a * b - c". Without a sign it is a plain product, and the operand
        // moves to second.
        int middle = 0;
        PARSE_TRY(ParseCombinerSourceExpression(middle));
        if (Peek() == '+')
        {
            Take();
            operation = 0xA0 + middle;
            if (Peek() == '-')
            {
                Take();
                operation = 0xC0 + middle;
            }
            PARSE_TRY(ParseCombinerSourceExpression(second));
        }
        else if (Peek() == '-')
        {
            Take();
            operation = 0xE0 + middle;
            PARSE_TRY(ParseCombinerSourceExpression(second));
        }
        else
        {
            operation = 1;
            second = middle;
        }
        break;
    }
    default:
        break;
    }
    int scale = 1;
    if (Peek() == kTokenDouble)
    {
        Take();
        scale = 2;
    }
    else if (Peek() == kTokenQuad)
    {
        Take();
        scale = 4;
    }
    out = (uint32_t(scale) << 24) | ((uint32_t(first) & 0xFFu) << 16) | ((uint32_t(operation) & 0xFFu) << 8) |
          (uint32_t(second) & 0xFFu);
    return true;
}

bool SurfexParser::ParseProgram()
{
    std::string_view type;
    PARSE_TRY(ExpectView(kTokenStringLit, type));
    PARSE_TRY(Expect('{'));
    auto program = MakeParseNode<ParsedProgram>(Arena(), Arena());
    // The whole block is read before the type is judged, so a program of unknown type still uses
    // up its tokens and the parse can go on behind it.
    while (Peek() == kTokenSubProgram)
        PARSE_TRY(ParseSubProgram(*program));
    PARSE_TRY(Expect('}'));

    // Slot 0 stands for an unknown type, so none of the constants assigned here may be 0. Such a
    // program is reported and dropped, but the parse does not fail.
    int slot = 0;
    if (type == "vp")
        slot = kProgramVertex;
    else if (type == "fp")
        slot = kProgramFragment;
    else if (type == "gp")
        slot = kProgramGeometry;
    else if (type == "hp")
        slot = kProgramHull;
    else if (type == "dp")
        slot = kProgramDomain;
    if (slot == 0)
    {
        AddError("Shader program had errors");
        return true;
    }
    ParseNodePtr<ParsedProgram>& pending = (*m_ProgramSlots)[size_t(slot)];
    // Tells the next pass whether there may be pending slots to empty. It stays set once a program
    // has gone there, until a pass clears it.
    m_PendingProgramsUsed = m_PendingProgramsUsed || m_ProgramSlots == &m_Context.pendingPrograms;
    // A second program of the same type is reported and then takes the place of the first.
    if (pending)
        AddError(FormatString("Shader program of type '%s' already exists", std::string(type).c_str()).c_str());
    pending = std::move(program);
    return true;
}

bool SurfexParser::ParseSubProgram(ParsedProgram& program)
{
    Take(); // SubProgram
    bool hasPlatforms = false;
    std::string_view platforms;
    if (Peek() == kTokenStringLit)
    {
        platforms = Take().text;
        hasPlatforms = true;
    }
    PARSE_TRY(Expect('{'));
    if (hasPlatforms)
        m_Context.skipSubProgram = RendererExcluded(platforms);
    ParseNodePtr<ParsedSubProgram> subProgram;
    // A skipped sub-program gets no node, but its items are still parsed, with a null pointer. A
    // syntax error inside it fails the shader all the same.
    if (!m_Context.skipSubProgram)
        subProgram = MakeParseNode<ParsedSubProgram>(Arena(), Arena());
    // This also ends when the closing brace is missing: the end of the text is no item, so
    // ParseSubProgramItem reports a syntax error there.
    while (Peek() != '}')
        PARSE_TRY(ParseSubProgramItem(subProgram.get()));
    Take();
    // Cleared after each sub-program, because the next one may name no platforms and would then
    // inherit the answer given for this one.
    m_Context.skipSubProgram = false;
    if (subProgram)
        program.subPrograms.push_back(std::move(subProgram));
    return true;
}

// Reads one item and stores it if there is a node to store it in. Each case takes the same tokens
// whether or not subProgram is null; a new case has to do the same, or a skipped sub-program would
// get out of step with the text.
inline bool SurfexParser::ParseSubProgramItem(ParsedSubProgram* subProgram)
{
    // Value parameter keywords: base type and whether a component count follows.
    struct ValueForm
    {
        int token;
        int type;
        bool countFollows;
    };
    // Float and Vector are not listed because they have a case of their own, with type 0 and a
    // count that may be left out. Here the vector forms require a count and the scalar forms have
    // 1.
    static const ValueForm kValueForms[] = {
        {kTokenScalarInt, 1, false},  {kTokenVectorInt, 1, true},  {kTokenScalarBool, 2, false},
        {kTokenVectorBool, 2, true},  {kTokenScalarHalf, 3, false}, {kTokenVectorHalf, 3, true},
        {kTokenScalarShort, 4, false}, {kTokenVectorShort, 4, true}};

    const int token = Peek();
    switch (token)
    {
    case kTokenStringLit:
        // With views the node refers to the shader text itself, so that text has to outlive the
        // tree; otherwise the node gets a copy.
        if (subProgram != nullptr && m_Context.programTexts == kProgramTextViews)
            subProgram->text.SetView(Take().text);
        else if (subProgram != nullptr)
            subProgram->text = Take().text;
        else
            Take();
        return true;
    case kTokenBind:
    {
        Take();
        std::string_view source;
        PARSE_TRY(ExpectView(kTokenStringLit, source));
        // No comma stands between source and target here, unlike in ParseChannelBindings.
        int32_t target = 0;
        PARSE_TRY(ExpectInteger(kTokenBindTarget, target));
        if (subProgram != nullptr)
            subProgram->bindings.Bind(VertexChannel(source), target, false, nullptr);
        return true;
    }
    case kTokenFloat:
    case kTokenVector:
    {
        Take();
        float index = 0;
        std::string_view name;
        PARSE_TRY(ExpectNumber(index));
        PARSE_TRY(ExpectView(kTokenBracketName, name));
        // A Float counts 1 and a Vector 4, and a number after the name can change the count of a
        // Vector, as in "Vector 12 [_X] 3". After a Float such a number is not taken and fails as
        // the next item.
        int count = token == kTokenFloat ? 1 : 4;
        if (token == kTokenVector && Peek() == kTokenNumber)
            count = TruncateToInt(Take().number);
        if (subProgram != nullptr)
            subProgram->AddValueParam(0, TruncateToInt(index), count, name);
        return true;
    }
    case kTokenMatrix:
    case kTokenMatrixHalf:
    {
        Take();
        float index = 0;
        std::string_view name;
        PARSE_TRY(ExpectNumber(index));
        PARSE_TRY(ExpectView(kTokenBracketName, name));
        // Four rows unless a number after the name says otherwise.
        int rows = 4;
        if (Peek() == kTokenNumber)
            rows = TruncateToInt(Take().number);
        if (subProgram != nullptr)
            subProgram->AddMatrixParam(token == kTokenMatrix ? 0 : 3, TruncateToInt(index), name, rows);
        return true;
    }
    case kTokenSetTexture:
    {
        Take();
        std::string_view name;
        if (Peek() == kTokenBracketName)
        {
            name = Take().text;
            int32_t dimension = 0;
            PARSE_TRY(ExpectInteger(kTokenTextureDim, dimension));
            if (subProgram != nullptr)
            {
                // This form names no unit, so the unit is the number of texture parameters already
                // in the node: the third one gets unit 2, and sampler 2 with it.
                const int unit = static_cast<int>(subProgram->textureParams.size());
                subProgram->AddTextureParam(unit, name, dimension, unit);
            }
            return true;
        }
        float unit = 0;
        PARSE_TRY(ExpectNumber(unit));
        PARSE_TRY(ExpectView(kTokenBracketName, name));
        int32_t dimension = 0;
        PARSE_TRY(ExpectInteger(kTokenTextureDim, dimension));
        // The sampler is the unit unless a number follows the dimension: unit 1 alone gives
        // sampler 1, and with a 3 at the end it gives sampler 3.
        int sampler = TruncateToInt(unit);
        if (Peek() == kTokenNumber)
            sampler = TruncateToInt(Take().number);
        if (subProgram != nullptr)
            subProgram->AddTextureParam(TruncateToInt(unit), name, dimension, sampler);
        return true;
    }
    case kTokenKeywords:
    {
        Take();
        PARSE_TRY(Expect('{'));
        std::vector<std::string_view>& keywords = m_Keywords; // reused: its storage stays between lists
        keywords.clear();
        while (Peek() == kTokenStringLit)
            keywords.push_back(Take().text);
        PARSE_TRY(Expect('}'));
        // The names are registered once the list is whole (as SetKeywords does), each name through the
        // parse's own small table of the names it has looked up.
        if (subProgram != nullptr)
        {
            // A repeated name sets the same bit again, and an empty list gives 0. The mask is
            // assigned, not added to, so a second list in one sub-program replaces the first.
            // Names in a skipped sub-program are not looked up.
            ShaderKeywordSet mask = 0;
            for (std::string_view keyword : keywords)
                mask |= ShaderKeywordBit(KeywordIndex(keyword));
            subProgram->keywordMask = mask;
        }
        return true;
    }
    case kTokenConstBuffer:
    case kTokenBindCB:
    {
        Take();
        std::string_view name;
        float number = 0;
        PARSE_TRY(ExpectView(kTokenStringLit, name));
        PARSE_TRY(ExpectNumber(number));
        if (subProgram != nullptr)
        {
            if (token == kTokenConstBuffer)
                subProgram->AddConstantBuffer(name, TruncateToInt(number));
            else
                subProgram->AddConstantBufferBinding(name, TruncateToInt(number));
        }
        return true;
    }
    case kTokenSetBuffer:
    {
        Take();
        float index = 0;
        std::string_view name;
        PARSE_TRY(ExpectNumber(index));
        PARSE_TRY(ExpectView(kTokenBracketName, name));
        if (subProgram != nullptr)
            subProgram->AddBufferParam(TruncateToInt(index), name);
        return true;
    }
    default:
        break;
    }
    // Reached by tokens without a case above. One that is not in the table either has not been
    // taken yet, so the syntax error is reported at it.
    for (const ValueForm& form : kValueForms)
    {
        if (form.token != token)
            continue;
        Take();
        float index = 0, count = 1;
        std::string_view name;
        PARSE_TRY(ExpectNumber(index));
        PARSE_TRY(ExpectView(kTokenBracketName, name));
        if (form.countFollows)
            PARSE_TRY(ExpectNumber(count));
        if (subProgram != nullptr)
            subProgram->AddValueParam(form.type, TruncateToInt(index), TruncateToInt(count), name);
        return true;
    }
    return SyntaxError();
}
} // namespace

// The context must be ready: the scanner has its text, the state stack its root, and result points
// to a tree. The return value is a kParse code, and the tree stays in context.result, possibly
// half-built after a failure.
int ParseShaderTokens(ParseContext& context)
{
    SurfexParser parser(context);
    return parser.Run();
}

namespace
{
// Bytes of a text whose tree a parse reserves room for in one block.
constexpr size_t kReservedTextLimit = size_t(16) << 20;
} // namespace

// Returns the tree, or null when the grammar fails; errors that went through AddError do not by
// themselves make it null. If outName is given it is set in both cases, and after an early failure
// it may come out empty.
std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, int rendererKind,
                                              ShaderErrors& errors, std::string* outName,
                                              ProgramTextStorage programTexts, bool rulesOnly)
{
    // A null text is treated as an empty one whatever length was passed, which also keeps the test
    // below from reading through the null pointer.
    if (text == nullptr)
        length = 0;
    // Skips a UTF-8 byte order mark. The casts matter where char is signed: the byte 0xEF would be
    // -17 there and would not equal 0xEF.
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    ParseContext context(&errors);
    context.rendererKind = rendererKind;
    context.programTexts = programTexts;
    // The state stack needs this root before the parser starts, since each push copies the current
    // state. The defaults set here are what a pass has wherever no command in or around it says
    // otherwise.
    auto root = std::make_unique<ParsedRenderState>();
    InitDefaultRenderState(*root);
    context.PushRootState(std::move(root));
    context.shaderName.reserve(99);
    context.result = std::make_unique<ParsedShader>();
    // The tree in one block as far as the usual proportions go: the program texts copied (at most the text's
    // bytes) and the nodes and lists (about two thirds of the text's bytes where passes hold programs of a few
    // KB); a tree that needs more, and the part of a text beyond 16 MB, take shared blocks.
    const size_t basis = length < kReservedTextLimit ? length : kReservedTextLimit;
    // For a text of 1200 bytes this is 1200 + 600 + 300 = 2100 bytes plus one block when the
    // program texts are copied, and 900 bytes plus one block when they are views.
    context.result->arena.Reserve((programTexts == kProgramTextCopies ? basis : 0) + basis / 2 + basis / 4 +
                                  ParseArena::kBlockBytes);

    if (rulesOnly)
        context.scanner.SetRulesOnly(true);
    context.scanner.BeginText(text, length);
    const int result = ParseShaderTokens(context);
    context.scanner.EndText();

    // The arena is about to leave with the returned result or to die with the context, so the
    // nodes left over from state lists outside a pass have to go first.
    for (auto& slot : context.pendingPrograms)
        slot.reset(); // made in the result's arena

    if (outName != nullptr)
        outName->assign(context.shaderName);
    if (result != kParseAccepted)
        return nullptr;
    return std::move(context.result);
}
} // namespace Surfex
