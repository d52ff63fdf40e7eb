/*
 * Adds fog to a vertex and fragment text by searching and inserting strings, without parsing the
 * shader language. PatchShaderFogGLES runs the whole edit: declarations go behind the preprocessor
 * lines, a fog factor behind the statement that mentions gl_Position, and a blend at the end of
 * the fragment main. The two stages meet in the names _kavra_FogVar and _kavra_FogColorPreMul, so
 * the helpers that declare, compute and blend them must change together. Each insertion moves the
 * text behind it, which fixes the order in which offsets are taken and used.
 */
#include "Runtime/Foundation/GfxSupport/FogPatchGLES.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Stops at the terminator, so the text must be null-terminated and pos must not lie beyond its
// end.
size_t SkipBlanks(const char* text, size_t pos)
{
    while (text[pos] != '\0' && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// Skips a comment starting at pos; returns pos unchanged when none starts there.
size_t SkipComment(const EngineString& text, size_t pos)
{
    if (text.compare(pos, 2, "//") == 0)
    {
        // The line break is left to the caller; a comment without one runs to the end of the text.
        const size_t end = text.find('\n', pos);
        return end == EngineString::npos ? text.size() : end;
    }
    if (text.compare(pos, 2, "/*") == 0)
    {
        const size_t end = text.find("*/", pos + 2);
        return end == EngineString::npos ? text.size() : end + 2;
    }
    return pos;
}

// Position of the "{" that opens the definition of main: the identifier
// "main" (not a part of a longer name such as "domain" or "mainColor"),
// then "(...)" and the body; prototypes are passed over.
size_t FindMainBodyOpen(const EngineString& text)
{
    size_t pos = 0;
    while ((pos = text.find("main", pos)) != EngineString::npos)
    {
        const size_t after = pos + 4;
        const bool identifier = (pos == 0 || !IsIdentifierChar(text[pos - 1])) &&
                                (after >= text.size() || !IsIdentifierChar(text[after]));
        // Moving on before the tests keeps each continue from finding the same match again.
        pos = after;
        if (!identifier)
            continue;
        size_t p = SkipBlanks(text.c_str(), after);
        if (p >= text.size() || text[p] != '(')
            continue;
        const size_t close = text.find(')', p);
        if (close == EngineString::npos)
            return EngineString::npos;
        // In "void main(void) {" this lands on the brace; in "void main();" it lands on the
        // semicolon and the search goes on.
        p = SkipBlanks(text.c_str(), close + 1);
        if (p < text.size() && text[p] == '{')
            return p;
    }
    return EngineString::npos;
}

// The "}" that closes the block opened at open, comments skipped.
size_t FindMatchingBrace(const EngineString& text, size_t open)
{
    // The brace at open is counted too, so depth runs 1, 2, 1, 0 over "{ { } }" and the last brace
    // is returned.
    int depth = 0;
    for (size_t p = open; p < text.size();)
    {
        const size_t skipped = SkipComment(text, p);
        if (skipped != p)
        {
            p = skipped;
            continue;
        }
        if (text[p] == '{')
            ++depth;
        else if (text[p] == '}' && --depth == 0)
            return p;
        ++p;
    }
    return EngineString::npos;
}

// The fog colour is a vertex uniform only in the premultiplied variant, where the vertex stage
// does the multiplication; otherwise FragmentDeclarations holds it. The varying types must agree
// between the two functions or the program does not link.
const char* VertexDeclarations(bool premultiplied, bool newSyntax)
{
    if (premultiplied)
        return newSyntax
                   ? "uniform highp vec4 _kavra_FogParams;\nuniform lowp vec4 _kavra_FogColor;\nout lowp "
                     "vec4 _kavra_FogColorPreMul;\nout lowp vec4 _kavra_FogVar;\n"
                   : "uniform highp vec4 _kavra_FogParams;\nuniform lowp vec4 _kavra_FogColor;\nvarying lowp "
                     "vec4 _kavra_FogColorPreMul;\nvarying lowp vec4 _kavra_FogVar;\n";
    return newSyntax ? "uniform highp vec4 _kavra_FogParams;\nout lowp float _kavra_FogVar;\n"
                     : "uniform highp vec4 _kavra_FogParams;\nvarying lowp float _kavra_FogVar;\n";
}

const char* FragmentDeclarations(bool premultiplied, bool newSyntax)
{
    if (premultiplied)
        return newSyntax ? "in lowp vec4 _kavra_FogColorPreMul;\nin lowp vec4 _kavra_FogVar;\n"
                         : "varying lowp vec4 _kavra_FogColorPreMul;\nvarying lowp vec4 _kavra_FogVar;\n";
    return newSyntax ? "uniform lowp vec4 _kavra_FogColor;\nin lowp float _kavra_FogVar;\n"
                     : "uniform lowp vec4 _kavra_FogColor;\nvarying lowp float _kavra_FogVar;\n";
}

// Returns the statements that turn gl_Position.z into a factor from 0 (all fog) to 1 (no fog). In
// the premultiplied form the factor's alpha is set to 1, which makes the fog's alpha term 0 and
// keeps the shader's own alpha through the blend.
const char* FogComputation(int mode, bool premultiplied)
{
    switch (mode)
    {
    // Factor = z * depth + w: with z = -0.1 and w = 1.5, a depth of 10 gives 0.5.
    case kFogLinear:
        return premultiplied ? "  _kavra_FogVar = vec4(clamp (_kavra_FogParams.z * gl_Position.z + "
                               "_kavra_FogParams.w, 0.0, 1.0)); _kavra_FogVar.a = 1.0;\n"
                               "  _kavra_FogColorPreMul = _kavra_FogColor * (vec4(1.0)-_kavra_FogVar);\n"
                             : "  _kavra_FogVar = clamp (_kavra_FogParams.z * gl_Position.z + "
                               "_kavra_FogParams.w, 0.0, 1.0);\n";
    // Factor = 2 to the power -(y * depth): y = 0.1 at depth 10 gives 0.5.
    case kFogExp:
        return premultiplied
                   ? "  float _patchFog = _kavra_FogParams.y * gl_Position.z;\n"
                     "  _kavra_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _kavra_FogVar.a = 1.0;\n"
                     "  _kavra_FogColorPreMul = _kavra_FogColor * (vec4(1.0)-_kavra_FogVar);\n"
                   : "  float _patchFog = _kavra_FogParams.y * gl_Position.z;\n"
                     "  _kavra_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    // The product is squared first: x = 0.1 at depth 20 gives 2 to the power -4, which is 0.0625.
    case kFogExp2:
        return premultiplied
                   ? "  float _patchFog = _kavra_FogParams.x * gl_Position.z;\n"
                     "  _patchFog = _patchFog * _patchFog;\n"
                     "  _kavra_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _kavra_FogVar.a = 1.0;\n"
                     "  _kavra_FogColorPreMul = _kavra_FogColor * (vec4(1.0)-_kavra_FogVar);\n"
                   : "  float _patchFog = _kavra_FogParams.x * gl_Position.z;\n"
                     "  _patchFog = _patchFog * _patchFog;\n"
                     "  _kavra_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    default:
        return "";
    }
}
} // namespace

int FindShaderVersion(const char* text, size_t start)
{
    size_t pos = SkipBlanks(text, start);
    if (text[pos] != '#')
        return 0;
    pos = SkipBlanks(text, pos + 1);
    if (std::strncmp(text + pos, "version", 7) != 0)
        return 0;
    pos = SkipBlanks(text, pos + 7);
    // strtol stops at the first character that is not a digit, so "#version 300 es" gives 300;
    // without a number the result is 0.
    return static_cast<int>(std::strtol(text + pos, nullptr, 10));
}

size_t SkipPreprocessorHeader(const char* text, size_t start)
{
    size_t pos = start;
    for (;;)
    {
        pos = SkipBlanks(text, pos);
        if (text[pos] != '#')
            return pos;
        // The line break is not consumed here; SkipBlanks takes it on the next round, along with
        // empty lines and indentation.
        while (text[pos] != '\0' && text[pos] != '\n' && text[pos] != '\r')
            ++pos;
    }
}

bool AdvancePastStatement(const EngineString& text, size_t& position)
{
    const size_t semicolon = text.find(';', position);
    if (semicolon == EngineString::npos)
    {
        position = text.size();
        return false;
    }
    position = semicolon + 1;
    while (position < text.size() && (text[position] == '\n' || text[position] == '\r'))
        ++position;
    // A semicolon that ends the text counts as failure, since main's closing brace still has to
    // follow the insertion point.
    return position < text.size();
}

void ReplaceAll(EngineString& text, const char* search, const char* replacement, size_t start)
{
    const size_t searchLength = std::strlen(search);
    // An empty search would match at every position and the loop would not end.
    if (searchLength == 0)
        return;
    const size_t replacementLength = std::strlen(replacement);
    size_t pos = start;
    while ((pos = text.find(search, pos, searchLength)) != EngineString::npos)
    {
        text.replace(pos, searchLength, replacement, replacementLength);
        // Resuming behind the inserted text keeps a replacement that contains the search string
        // from being replaced again.
        pos += replacementLength;
    }
}

bool HasRoomForFogVaryings(const char* vertexText, int maxVaryingVectors)
{
    int count = 0;
    for (const char* p = vertexText; (p = std::strstr(p, "varying ")) != nullptr; p += 8)
        ++count;
    return maxVaryingVectors >= count + 2;
}

bool IsArrayUniformName(const char* name, int length, int arraySize, bool& endsWithIndex)
{
    // The shortest indexed name is like "a[0]", 4 characters; the length test also keeps the
    // offset inside the string.
    endsWithIndex = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    return endsWithIndex || arraySize > 1;
}

bool PatchShaderFogGLES(EngineString& vertexText, EngineString& fragmentText, int fogMode, bool premultiplied)
{
    // Work on copies so a shader that cannot be patched stays as it was.
    EngineString vertex = vertexText;
    EngineString fragment = fragmentText;

    const size_t vertexInsert = SkipPreprocessorHeader(vertex.c_str(), 0);
    const size_t fragmentInsert = SkipPreprocessorHeader(fragment.c_str(), 0);
    // One version number decides the syntax of both texts, so an out in one stage meets an in in
    // the other. 300 selects in and out; 100, or no version at all, selects varying.
    const int version = FindShaderVersion(premultiplied ? vertex.c_str() : fragment.c_str(), 0);
    const bool newSyntax = version >= 150;

    vertex.insert(vertexInsert, VertexDeclarations(premultiplied, newSyntax));
    fragment.insert(fragmentInsert, FragmentDeclarations(premultiplied, newSyntax));

    // The declarations just inserted do not mention gl_Position, so a match lies in the shader's
    // own text.
    size_t position = vertex.find("gl_Position");
    if (position == EngineString::npos)
        return false;
    if (!AdvancePastStatement(vertex, position))
        return false;
    vertex.insert(position, FogComputation(fogMode, premultiplied));

    // The first name found in this order is redirected; the others are left alone.
    static const char* const kOutputNames[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]",
                                               "_glesFragColor"};
    const char* output = nullptr;
    for (const char* name : kOutputNames)
        if (fragment.find(name) != EngineString::npos)
        {
            output = name;
            break;
        }
    if (output == nullptr)
        return false;

    const size_t open = FindMainBodyOpen(fragment);
    if (open == EngineString::npos)
        return false;
    fragment.insert(open + 1, "\nlowp vec4 _patchFragColor;\n");
    const size_t bodyStart = open + 1;
    // Starting at main's body leaves a declaration ahead of main under its real name, which the
    // final assignment still uses.
    ReplaceAll(fragment, output, "_patchFragColor", bodyStart);

    // Looked up after the replacements because they change the text's length; open lies ahead of
    // them and stays valid.
    size_t close = FindMatchingBrace(fragment, open);
    if (close == EngineString::npos)
        return false;
    // The assignment goes before the blank that precedes main's closing brace
    // when there is one (keeps "x;\n}" shaped texts as "x;<assignment>\n}"),
    // else right before the brace, so compact bodies ("x;}") stay valid.
    if (close > bodyStart && IsBlank(fragment[close - 1]))
        --close;

    EngineString assignment;
    if (premultiplied)
    {
        assignment = "\n  ";
        assignment += output;
        // Equals the mix of the other variant in the colour channels; the vertex stage has already
        // made the fog term.
        assignment += " = _patchFragColor * _kavra_FogVar + _kavra_FogColorPreMul;\n";
    }
    else
    {
        assignment =
            "\n  _patchFragColor.rgb = mix (_kavra_FogColor.rgb, _patchFragColor.rgb, _kavra_FogVar); ";
        assignment += output;
        assignment += " = _patchFragColor;\n";
    }
    fragment.insert(close, assignment);

    // No failure can follow, so the caller's two texts change together or not at all.
    vertexText.swap(vertex);
    fragmentText.swap(fragment);
    return true;
}
