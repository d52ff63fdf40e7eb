// Shader-description texts (shader assets hold them as they were written). The first byte picks the
// renderer kind for the sub-program filter (low four bits) and, with bit 7 set, a scan of the whole text
// from the scanner state in bits 4-6 instead of a parse (checked token by token against the rules-only
// scan of the same text); without bit 7, bit 4 has the parse keep program texts as views of the text. Any
// text must end in a tree or in an error with a line: never a read outside the text, a leak, a native
// stack overflow or an exit. A parse is done twice, the second time with the tokens read one at a time by
// the whole rule set: both end the same way with the same messages. Every tag value of a parsed shader is also read as a render queue (what
// sub-shader and shader queue tags go through).

#include <cstring>
#include <memory>

#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
bool SameMessages(const ShaderErrors& a, const ShaderErrors& b)
{
    if (a.GetErrors().size() != b.GetErrors().size())
        return false;
    for (auto x = a.GetErrors().begin(), y = b.GetErrors().begin(); x != a.GetErrors().end(); ++x, ++y)
        if (x->message != y->message || x->line != y->line || x->warning != y->warning)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t mode = input.U8();
    const char* text = reinterpret_cast<const char*>(input.Rest());
    const size_t length = input.RestSize();
    ShaderErrors errors;
    if ((mode & 0x80) != 0)
    {
        const int state = (mode >> 4) & 7;
        Surfex::SurfexScanner scanner(&errors);
        scanner.BeginText(text, length);
        scanner.SetState(static_cast<Surfex::ScanState>(state));
        // The same text by the whole rule set, one token at a time (no shortcuts, no reading ahead), in
        // step: every token, value, line and state, and the errors, are the same.
        ShaderErrors plainErrors;
        Surfex::SurfexScanner plain(&plainErrors);
        plain.SetRulesOnly(true);
        plain.BeginText(text, length);
        plain.SetState(static_cast<Surfex::ScanState>(state));
        Surfex::TokenValue value;
        Surfex::TokenValue plainValue;
        size_t count = 0;
        for (;;)
        {
            const int token = scanner.NextToken(value);
            if (plain.NextToken(plainValue) != token || value.text.data() != plainValue.text.data() ||
                value.text.size() != plainValue.text.size() || value.integer != plainValue.integer ||
                std::memcmp(&value.number, &plainValue.number, sizeof(float)) != 0 ||
                scanner.GetLine() != plain.GetLine() || scanner.GetState() != plain.GetState())
                __builtin_trap();
            if (token == Surfex::kTokenEnd)
                break;
            // Every text token views the text itself (read in place); every token advances.
            const char* const viewed = value.text.data();
            if (!value.text.empty() && (viewed < text || viewed + value.text.size() > text + length))
                __builtin_trap();
            if (++count > length + 1)
                __builtin_trap();
        }
        scanner.EndText();
        plain.EndText();
        if (!SameMessages(errors, plainErrors))
            __builtin_trap();
        return 0;
    }
    // Bit 4 of a parse: program texts kept as views of the text (as shader building parses).
    const bool views = (mode & 0x10) != 0;
    std::unique_ptr<ParsedShader> shader = Surfex::ParseShaderText(
        text, length, mode & 15, errors, nullptr, views ? Surfex::kProgramTextViews : Surfex::kProgramTextCopies);
    if (!shader && !errors.HasErrors())
        __builtin_trap(); // a refused text always says why
    // The parser walks the scanner's read-ahead queue itself: the same parse with the tokens read one at a time
    // by the whole rule set ends the same way, with the same messages at the same lines.
    ShaderErrors plainErrors;
    const bool plainAccepted = Surfex::ParseShaderText(text, length, mode & 15, plainErrors, nullptr,
                                                       views ? Surfex::kProgramTextViews : Surfex::kProgramTextCopies,
                                                       true) != nullptr;
    if (plainAccepted != (shader != nullptr) || !SameMessages(errors, plainErrors))
        __builtin_trap();
    if (shader)
    {
        size_t passes = 0;
        for (const auto& subShader : shader->subShaders)
        {
            passes += subShader->passes.size();
            for (const auto& pass : subShader->passes)
            {
                if (!pass || pass->type != Surfex::kPassNormal)
                    continue;
                for (const auto& program : static_cast<const Surfex::ParserPass&>(*pass).programs)
                    for (size_t i = 0; program && i < program->subPrograms.size(); ++i)
                    {
                        // A view lies inside the text and ends before its closing quote.
                        const ParsedProgramText& programText = program->subPrograms[i]->text;
                        if (programText.IsView() != views ||
                            (views && (programText.data() < text ||
                                       programText.data() + programText.size() >= text + length ||
                                       programText.data()[programText.size()] != '"')))
                            __builtin_trap();
                    }
            }
            for (const auto& tag : subShader->tags)
            {
                int32_t queue = 0;
                Surfex::ParseRenderQueue(Surfex::GetShaderTagName(tag.second), queue);
            }
        }
        (void)passes;
    }
    return 0;
}
