#pragma once

// The parser of the shader-description language and the parse entry. The parser is written by hand over
// the grammar (recursive descent with one token of lookahead); its on-entry actions run where the grammar
// puts them. Everything one parse needs is in one ParseContext, so parses on several threads never meet.
// There is no error recovery: the first unusable token reports "syntax error" and ends the parse.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/Language/SurfexScanner.h"

class ShaderErrors;

namespace Surfex
{
enum ParseResult
{
    kParseAccepted = 0,
    kParseSyntaxError = 1,
    kParseMemoryExhausted = 2
};

// Block of a parse's temporary-text stack [bytes].
constexpr size_t kTempStringsBlockSize = 0x8000;

// Nesting the parser accepts: the parse stack of the grammar holds at most this many states.
constexpr int kMaxParseStackDepth = 10000;

struct ParseContext
{
    explicit ParseContext(ShaderErrors* errorSet) : scanner(errorSet), errors(errorSet) {}

    SurfexScanner scanner;
    ShaderErrors* errors;
    int rendererKind = -1;
    // The tree being filled (owned here until the parse entry hands it out); its arena holds what the
    // parse makes of it, so the nodes below that point into it are let go before it.
    std::unique_ptr<ParsedShader> result;
    std::string shaderName;
    // The render-state stack; the bottom entry is the root block with the defaults. Entries from
    // stateDepth up are popped ones kept for the next push to copy into (no allocation per block).
    std::vector<std::unique_ptr<ParsedRenderState>> stateStack;
    size_t stateDepth = 0;
    // Programs of the pass being read, by program type (slot 0 unused).
    std::array<ParseNodePtr<ParsedProgram>, kProgramTypeCount> pendingPrograms;
    bool skipSubProgram = false;
    // The parse's temporary texts: token texts copied and terminated for a look-up by name, each given
    // back right after it. Texts that do not fit the block go to the TempOverflow label; the stack is
    // empty again after every grammar action, so nothing of it outlives the parse.
    StackAllocator tempStrings{kTempStringsBlockSize, "ALLOC_TEMP_STRINGS"};

    ParsedRenderState& CurrentState() { return *stateStack[stateDepth - 1]; }
    // The block around the current one (a block's copy is copied down into it at its end).
    ParsedRenderState& OuterState() { return *stateStack[stateDepth - 2]; }
    void PushRootState(std::unique_ptr<ParsedRenderState> root)
    {
        stateStack.clear();
        stateStack.push_back(std::move(root));
        stateDepth = 1;
    }
    void PushStateCopy()
    {
        if (stateDepth == stateStack.size())
            stateStack.push_back(std::make_unique<ParsedRenderState>(CurrentState()));
        else
            *stateStack[stateDepth] = CurrentState();
        ++stateDepth;
    }
    void PopState() { --stateDepth; }
};

// Reads the tokens of the context's scanner (between BeginText and EndText) into context.result.
int ParseShaderTokens(ParseContext& context);

// Parses a shader text: skips a UTF-8 byte-order mark, parses with the root defaults, and answers the tree,
// or null when the text does not parse (the errors say why, with their lines). outName (when given) receives
// the name the text declares, also from a text rejected after its name; empty when it declares none.
std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, int rendererKind,
                                              ShaderErrors& errors, std::string* outName = nullptr);
} // namespace Surfex
