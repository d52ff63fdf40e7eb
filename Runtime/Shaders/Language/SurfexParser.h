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

// Where a parse keeps the tree's program texts: copies (the tree may outlive the shader text), or views of
// the shader text (which must then stay unchanged until the tree is freed).
enum ProgramTextStorage
{
    kProgramTextCopies,
    kProgramTextViews
};

struct ParseContext
{
    explicit ParseContext(ShaderErrors* errorSet) : scanner(errorSet), errors(errorSet) {}

    SurfexScanner scanner;
    ShaderErrors* errors;
    int rendererKind = -1;
    ProgramTextStorage programTexts = kProgramTextCopies;
    // The tree being filled (owned here until the parse entry hands it out); its arena holds what the
    // parse makes of it, so the nodes below that point into it are let go before it.
    std::unique_ptr<ParsedShader> result;
    std::string shaderName;
    // The render-state stack: the states of the open blocks, the bottom one the root block with the
    // defaults. Each block's state starts as a copy of the one around it: a pass reads into its own node's
    // state; the other blocks use stateCopies, whose entries (by depth; [0] the root) stay for the next
    // block at their depth to copy into (no allocation per block).
    std::vector<ParsedRenderState*> stateStack;
    std::vector<std::unique_ptr<ParsedRenderState>> stateCopies;
    // Program blocks of a state list outside a pass, by program type (slot 0 unused): a pass's own go
    // straight into the pass; these are dropped at the next pass or at the end of the parse.
    std::array<ParseNodePtr<ParsedProgram>, kProgramTypeCount> pendingPrograms;
    bool skipSubProgram = false;
    // The parse's temporary texts: token texts copied and terminated for a look-up by name, each given
    // back right after it. Texts that do not fit the block go to the TempOverflow label; the stack is
    // empty again after every grammar action, so nothing of it outlives the parse.
    StackAllocator tempStrings{kTempStringsBlockSize, "ALLOC_TEMP_STRINGS"};

    ParsedRenderState& CurrentState() { return *stateStack.back(); }
    // The block around the current one (a block's copy is copied down into it at its end).
    ParsedRenderState& OuterState() { return *stateStack[stateStack.size() - 2]; }
    void PushRootState(std::unique_ptr<ParsedRenderState> root)
    {
        stateStack.clear();
        stateCopies.clear();
        stateStack.push_back(root.get());
        stateCopies.push_back(std::move(root));
    }
    void PushStateCopy()
    {
        const size_t depth = stateStack.size();
        if (stateCopies.size() <= depth)
            stateCopies.resize(depth + 1);
        if (stateCopies[depth] == nullptr)
            stateCopies[depth] = std::make_unique<ParsedRenderState>(CurrentState());
        else
            *stateCopies[depth] = CurrentState();
        stateStack.push_back(stateCopies[depth].get());
    }
    // A block whose state the caller holds (made as a copy of the current one); popped before it goes.
    void PushOwnState(ParsedRenderState& state) { stateStack.push_back(&state); }
    void PopState() { stateStack.pop_back(); }
};

// Reads the tokens of the context's scanner (between BeginText and EndText) into context.result.
int ParseShaderTokens(ParseContext& context);

// Parses a shader text: skips a UTF-8 byte-order mark, parses with the root defaults, and answers the tree,
// or null when the text does not parse (the errors say why, with their lines). outName (when given) receives
// the name the text declares, also from a text rejected after its name; empty when it declares none.
// With rulesOnly the scanner reads every token by the whole rule set, one at a time (the same tree and
// messages, slower; for checking the parser's reading ahead against).
std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, int rendererKind,
                                              ShaderErrors& errors, std::string* outName = nullptr,
                                              ProgramTextStorage programTexts = kProgramTextCopies,
                                              bool rulesOnly = false);
} // namespace Surfex
