// The parse of stored shader texts against stored dumps of their trees and errors: the engine's built-in
// shaders, the sample's and the game bundle's shaders (ParseCorpus/*.shader), and the shader-text fuzz
// regressions (Tools/Fuzz/Regressions/shader_text, read as the fuzz target reads them: parsed, or scanned
// token by token when the first byte says so). Any change to what the parser builds, to an error, its line
// or its order shows here as a changed dump. KAVRA_WRITE_PARSE_DUMPS=1 writes the dumps instead (after a
// change meant to alter them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

using namespace Surfex;

namespace
{
// Tries each start folder and its ancestors in turn and returns the first that holds both the
// parse corpus and the fuzz regressions. Asking for both keeps a partial copy, say in a build
// folder, from being taken for the source tree.
std::filesystem::path ParseDumpSourceRoot()
{
    // The compiler may name this file relative to the build folder, and the tests run in a folder of the
    // build tree: look upwards from both for the source tree.
    std::error_code error;
    // The error-code overloads return an empty path or false instead of throwing, so a start that
    // can't be resolved is skipped by the empty() test. The root_path() test ends the climb: the
    // parent of a root is the root itself, and the loop would otherwise not stop.
    for (std::filesystem::path start :
         {std::filesystem::absolute(__FILE__, error), std::filesystem::current_path(error)})
        for (std::filesystem::path dir = start; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (std::filesystem::is_directory(dir / "Runtime" / "Shaders" / "Tests" / "ParseCorpus", error) &&
                std::filesystem::is_directory(dir / "Tools" / "Fuzz" / "Regressions", error))
                return dir;
    // Neither climb found the tree: strip the file name, Tests, Shaders and Runtime from this
    // file's own path. The result isn't checked; a wrong one shows later, when the folders are
    // listed.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string ReadParseDumpFile(const std::filesystem::path& path)
{
    // Binary mode keeps CR and NUL bytes as stored. A file that can't be opened reads as an empty
    // string, so the test checks that a dump exists before comparing with it.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Dumps name IDs, tags and keywords by their texts (their numbers depend on what the process registered
// before), floats to the last bit, program texts by size, view flag and hash.
class TreeDump
{
public:
    // Copies the text out; the stream keeps it, so a second call returns the same text and
    // anything added since.
    std::string Take() { return m_Out.str(); }

    // Depth must not be negative, since it is cast to size_t. Text from a shader has to go through
    // Quoted first, or a newline in it would split the line.
    void Line(int depth, const std::string& text) { m_Out << std::string(size_t(depth) * 2, ' ') << text << '\n'; }

    static std::string Float(float value)
    {
        // Nine significant digits are enough to tell any two floats apart. The bits after the
        // slash also separate what prints alike, such as NaNs with different payloads. 0.5 gives
        // "0.5/3f000000".
        char text[64];
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        std::snprintf(text, sizeof(text), "%.9g/%08" PRIx32, double(value), bits);
        return text;
    }
    // -1 means no name and is caught before the lookup.
    static std::string Name(int32_t id) { return id == -1 ? "-" : std::string(ShaderPropertyName::GetName(id)); }
    // The number and the property name that may replace it are both shown: 2.5 with no name gives
    // "2.5/40200000@-".
    static std::string Value(const StateFloat& value) { return Float(value.val) + "@" + Name(value.nameID); }
    static std::string Color(const StateColor& color)
    {
        return "(" + Value(color.comps[0]) + " " + Value(color.comps[1]) + " " + Value(color.comps[2]) + " " +
               Value(color.comps[3]) + ")@" + Name(color.nameID);
    }
    // Escapes control bytes, bytes from 0x7F up, quotes and backslashes, so a dump stays plain
    // ASCII with one record to a line. As the backslash is escaped too, different texts can't give
    // the same output: a newline becomes \x0a, a typed backslash and n become \x5cn.
    static std::string Quoted(std::string_view text)
    {
        std::string out = "\"";
        for (const char c : text)
        {
            // Where char is signed, a byte such as 0xE9 would be negative and print as ffffffe9.
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\')
            {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
                out += escaped;
            }
            else
                out += c;
        }
        return out + "\"";
    }
    static std::string Tags(const ShaderTagMap& tags)
    {
        std::string out = "{";
        for (const auto& [key, value] : tags)
            out += std::string(" ") + GetShaderTagName(key) + "=" + GetShaderTagName(value);
        return out + " }";
    }
    // Masks are printed in decimal, then the source of each slot in slot order, -1 for an unbound
    // one. Source 0 bound to slot 1 alone gives "targets 2 sources 1 [ -1 0 -1 ...".
    static std::string Bindings(const ParsedChannelBindings& bindings)
    {
        std::string out = "targets " + std::to_string(bindings.targetMask) + " sources " +
                          std::to_string(bindings.sourceMask) + " [";
        for (int target = 0; target < ParsedChannelBindings::kTargetCount; ++target)
            out += " " + std::to_string(bindings.targetSource[target]);
        return out + " ]";
    }
    static std::string Keywords(ShaderKeywordSet mask)
    {
        std::string out = "{";
        // The 1 is widened to the set's type before the shift; a plain int shifted by 32 or more
        // would be undefined.
        for (int index = 0; index < 64; ++index)
            if ((mask & (ShaderKeywordSet(1) << index)) != 0)
                out += " " + GetShaderKeywordName(index);
        return out + " }";
    }
    // Each entry brings its own leading blank, so an empty list leaves just the caller's label. A
    // name _M with type 3, index 4 and count 1 gives "_M":3/4/1, with the name in its quotes.
    static std::string Params(const ParseArenaList<ParsedParam>& params)
    {
        std::string out;
        for (const ParsedParam& param : params)
            out += " " + Quoted(param.name) + ":" + std::to_string(param.type) + "/" + std::to_string(param.index) +
                   "/" + std::to_string(param.count);
        return out;
    }

    // Fields are written whether or not the shader set them, so a changed default shows as well.
    // The labels and their order are part of the stored dumps: altering either means writing all
    // dumps again.
    void State(int depth, const ParsedRenderState& state)
    {
        Line(depth, "name " + Quoted(state.name) + " lod " + std::to_string(state.lod) + " tags " + Tags(state.tags));
        Line(depth, "ztest " + Value(state.zTest) + " zwrite " + Value(state.zWrite) + " alphatest " +
                        Value(state.alphaTestFunc) + " " + Value(state.alphaTestRef));
        Line(depth, "shininess " + Value(state.shininess) + " cull " + Value(state.cull) + " offset " +
                        Value(state.offsetFactor) + " " + Value(state.offsetUnits));
        Line(depth, "lighting " + std::to_string(state.lighting) + " alphatomask " + Value(state.alphaToMask) +
                        " separatespecular " + std::to_string(state.separateSpecular));
        Line(depth, "blend " + Value(state.srcBlend) + " " + Value(state.dstBlend) + " " + Value(state.srcBlendAlpha) +
                        " " + Value(state.dstBlendAlpha) + " op " + Value(state.blendOp) + " " +
                        Value(state.blendOpAlpha) + " colormask " + Value(state.colorMask));
        Line(depth, "color " + Color(state.color));
        Line(depth, "material " + Color(state.matDiffuse) + " " + Color(state.matAmbient) + " " +
                        Color(state.matSpecular) + " " + Color(state.matEmission));
        // The three lines carry the same label; their order alone tells the general group from the
        // front and back ones.
        for (const StencilGroup* group : {&state.stencil, &state.stencilFront, &state.stencilBack})
            Line(depth, "stencil " + Value(group->pass) + " " + Value(group->fail) + " " + Value(group->zFail) + " " +
                            Value(group->comp));
        Line(depth, "stencil masks " + Value(state.stencilReadMask) + " " + Value(state.stencilWriteMask) + " ref " +
                        Value(state.stencilRef));
        Line(depth, "fog " + Value(state.fogStart) + " " + Value(state.fogEnd) + " " + Value(state.fogDensity) + " " +
                        Color(state.fogColor) + " mode " + std::to_string(state.fogMode));
        Line(depth, "program id " + std::to_string(state.gpuProgramID) + " colormaterial " +
                        std::to_string(state.colorMaterial));
        Line(depth, "channels " + Bindings(state.channels));
    }

    void SubProgram(int depth, const ParsedSubProgram& sub)
    {
        // Mixes in one byte at a time and wraps modulo 2^64, so both the bytes and their order
        // count. The two constants are baked into the stored dumps and can't change without
        // rewriting them.
        uint64_t hash = 1469598103934665603ull;
        // The cast keeps the hash the same whether char is signed or not; sign extension would
        // otherwise flip the upper bits for bytes from 0x80 up.
        for (const char c : sub.text.View())
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char text[96];
        // View or copy is printed beside the hash because the same bytes give the same hash either
        // way, and a change of storage would go unseen.
        std::snprintf(text, sizeof(text), "text %zu %s %016" PRIx64, sub.text.size(),
                      sub.text.IsView() ? "view" : "copy", hash);
        Line(depth, text);
        Line(depth, "keywords " + Keywords(sub.keywordMask));
        Line(depth, "channels " + Bindings(sub.bindings));
        Line(depth, "values" + Params(sub.valueParams));
        Line(depth, "matrices" + Params(sub.matrixParams));
        std::string textures = "textures";
        for (const ParsedTextureParam& texture : sub.textureParams)
            textures += " " + Quoted(texture.name) + ":" + std::to_string(texture.index) + "/" +
                        std::to_string(texture.sampler) + "/" + std::to_string(texture.dimension);
        Line(depth, textures);
        std::string buffers = "buffers";
        for (const ParsedSlotName& buffer : sub.bufferParams)
            buffers += " " + Quoted(buffer.name) + ":" + std::to_string(buffer.index);
        Line(depth, buffers);
        // Parameters declared after a constant buffer belong to that buffer, so they appear on its
        // line and not in the sub-program's own lists above.
        for (const ParsedConstantBuffer& buffer : sub.constantBuffers)
            Line(depth, "constant buffer " + Quoted(buffer.name) + " size " + std::to_string(buffer.size) +
                            " values" + Params(buffer.valueParams) + " matrices" + Params(buffer.matrixParams));
        std::string bindings = "constant buffer bindings";
        for (const ParsedSlotName& binding : sub.constantBufferBindings)
            bindings += " " + Quoted(binding.name) + ":" + std::to_string(binding.index);
        Line(depth, bindings);
    }

    void Pass(int depth, const ParserBasePass& base)
    {
        // The type field alone decides which static_cast is valid, as nothing checks the cast at
        // run time. Anything that is neither a use pass nor a grab pass is read as a ParserPass,
        // so a new pass kind needs its own branch before that cast.
        if (base.type == kPassUse)
        {
            Line(depth, "use pass " + Quoted(static_cast<const ParserUsePass&>(base).passName));
            return;
        }
        if (base.type == kPassGrab)
        {
            const auto& grab = static_cast<const ParserGrabPass&>(base);
            Line(depth, "grab pass " + Quoted(grab.name) + " texture " + Quoted(grab.textureName) + " tags " +
                            Tags(grab.tags));
            return;
        }
        const auto& pass = static_cast<const ParserPass&>(base);
        Line(depth, "pass");
        State(depth + 1, pass.state);
        for (const ParserTexEnv& stage : pass.textureStages)
        {
            char combiners[64];
            std::snprintf(combiners, sizeof(combiners), " combine %08x %08x", stage.colorCombiner, stage.alphaCombiner);
            Line(depth + 1, "stage " + Name(stage.textureName) + " matrix " + Name(stage.matrixName) + combiners +
                                " constant " + Color(stage.constantColor) + " " + std::to_string(stage.hasConstantColor));
        }
        // The slot index is the program kind. Empty slots are skipped but still counted: with
        // slots 0 and 2 filled, the dump says "program 0" and "program 2".
        for (size_t kind = 0; kind < pass.programs.size(); ++kind)
        {
            if (pass.programs[kind] == nullptr)
                continue;
            Line(depth + 1, "program " + std::to_string(kind));
            for (const auto& sub : pass.programs[kind]->subPrograms)
            {
                Line(depth + 2, "sub-program");
                SubProgram(depth + 3, *sub);
            }
        }
    }

    // Walks the tree in its stored order: the shader at depth 0, its properties and sub-shaders at
    // 1, passes at 2, programs at 3, sub-programs at 4 and their contents at 5. Sub-shaders,
    // passes and sub-programs are dereferenced unchecked and must not be null; only program slots
    // may be.
    void Shader(const ParsedShader& shader)
    {
        Line(0, "shader " + Quoted(shader.name) + " editor " + Quoted(shader.customEditor) + " fallback " +
                    Quoted(shader.fallback) + " off " + std::to_string(shader.fallbackOff));
        for (const auto& [name, value] : shader.dependencies)
            Line(1, "dependency " + Quoted(name) + " " + Quoted(value));
        for (const ShaderPropertyDecl& property : shader.properties)
        {
            std::string attributes;
            for (const std::string& attribute : property.attributes)
                attributes += " " + Quoted(attribute);
            // The four default numbers are printed for each kind, textures included. A range holds
            // default, minimum, maximum and 0, so Range(0, 10) = 2 shows 2, 0, 10, 0.
            Line(1, "property " + Quoted(property.name) + " " + Quoted(property.description) + " kind " +
                        std::to_string(property.kind) + " flags " + std::to_string(property.flags) + " default " +
                        Float(property.defaultValue[0]) + " " + Float(property.defaultValue[1]) + " " +
                        Float(property.defaultValue[2]) + " " + Float(property.defaultValue[3]) + " texture " +
                        Quoted(property.textureDefault.matrixName) + " " +
                        Quoted(property.textureDefault.defaultTextureName) + " " +
                        std::to_string(property.textureDefault.dimension) + " " +
                        std::to_string(property.textureDefault.texGenMode) + " attributes" + attributes);
        }
        for (const auto& subShader : shader.subShaders)
        {
            Line(1, "sub-shader lod " + std::to_string(subShader->lod) + " tags " + Tags(subShader->tags));
            for (const auto& pass : subShader->passes)
                Pass(2, *pass);
        }
    }

    // Errors and warnings share one list and keep its order, so a swap of two messages changes the
    // dump too.
    void Errors(const ShaderErrors& errors)
    {
        for (const ShaderError& error : errors.GetErrors())
            Line(0, std::string(error.warning ? "warning " : "error ") + std::to_string(error.line) + " " +
                        Quoted(error.message) + (error.programError ? " program" : ""));
    }

private:
    std::ostringstream m_Out;
};

// What the fuzz target does with the input, dumped.
std::string DumpParseOrScan(const std::string& text, int mode)
{
    TreeDump dump;
    ShaderErrors errors;
    // Bit 7 picks scanning, with bits 4 to 6 as the start state: 0xB0 scans from state 3.
    // Otherwise the low four bits are the renderer kind and bit 4 asks for views: 0x18 parses for
    // kind 8 with views, 8 the same with copies.
    if ((mode & 0x80) != 0)
    {
        SurfexScanner scanner(&errors);
        scanner.BeginText(text.data(), text.size());
        // Set before the first NextToken, so that the first token is already read in the chosen
        // state.
        scanner.SetState(static_cast<ScanState>((mode >> 4) & 7));
        TokenValue value;
        for (;;)
        {
            const int token = scanner.NextToken(value);
            char line[96];
            std::snprintf(line, sizeof(line), "token %d line %d state %d int %d number %s", token, scanner.GetLine(),
                          int(scanner.GetState()), value.integer, TreeDump::Float(value.number).c_str());
            // The token's text is added outside the fixed buffer, as it can be of any length and
            // can hold NUL bytes.
            dump.Line(0, std::string(line) + " text " + TreeDump::Quoted(value.text));
            // Tested after the line is written, so the end token is dumped too, with the line and
            // state the scan finished in.
            if (token == kTokenEnd)
                break;
        }
        scanner.EndText();
    }
    else
    {
        std::string name;
        // With views, program texts point into the caller's text, which must outlive the tree;
        // here the tree is dumped and freed before the function returns.
        const std::unique_ptr<ParsedShader> shader =
            ParseShaderText(text.data(), text.size(), mode & 15, errors, &name,
                            (mode & 0x10) != 0 ? kProgramTextViews : kProgramTextCopies);
        // Written before the result is looked at, so a refused shader still shows the name it got
        // as far as declaring.
        dump.Line(0, "declared name " + TreeDump::Quoted(name));
        if (shader)
            dump.Shader(*shader);
        else
            dump.Line(0, "refused");
    }
    // Last in both modes, so after "refused" the dump goes on to say why.
    dump.Errors(errors);
    return dump.Take();
}

struct DumpCase
{
    std::filesystem::path input;
    std::filesystem::path dump;
    // True when the file's first byte is the mode and not part of the shader text.
    bool fuzzInput;
};

std::vector<DumpCase> ParseDumpCases()
{
    const std::filesystem::path root = ParseDumpSourceRoot();
    const std::filesystem::path corpus = root / "Runtime/Shaders/Tests/ParseCorpus";
    std::vector<DumpCase> cases;
    // A missing folder throws here and fails the test. The path is copied because
    // replace_extension changes it in place: a.shader is stored as a.dump beside it.
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.path().extension() == ".shader")
            cases.push_back({entry.path(), std::filesystem::path(entry.path()).replace_extension(".dump"), false});
    // The dump's name is appended to the whole file name, so inputs that differ only in extension
    // keep separate dumps: x.bin goes to ParseCorpus/fuzz/x.bin.dump.
    for (const auto& entry : std::filesystem::directory_iterator(root / "Tools/Fuzz/Regressions/shader_text"))
        cases.push_back({entry.path(), corpus / "fuzz" / (entry.path().filename().string() + ".dump"), true});
    // Directory order is unspecified; sorting makes cases run, and failures appear, in the same
    // order each time.
    std::sort(cases.begin(), cases.end(), [](const DumpCase& a, const DumpCase& b) { return a.input < b.input; });
    return cases;
}

TEST(ParseDumpTest, StoredShadersAndFuzzRegressionsParseToTheirStoredDumps)
{
    // Being set is what counts: a value of 0 turns writing on as well.
    const bool write = std::getenv("KAVRA_WRITE_PARSE_DUMPS") != nullptr;
    const std::vector<DumpCase> cases = ParseDumpCases();
    size_t shaders = 0;
    for (const DumpCase& c : cases)
    {
        std::string text = ReadParseDumpFile(c.input);
        int mode = 8; // the OpenGL ES renderer kind the player runs with
        if (c.fuzzInput)
        {
            // No mode byte, so there is nothing to run, and no dump is written or expected.
            if (text.empty())
                continue;
            // The byte is taken as 0 to 255, then removed so that the shader text starts right
            // after it.
            mode = static_cast<unsigned char>(text[0]);
            text.erase(0, 1);
        }
        else
            ++shaders;
        const std::string dump = DumpParseOrScan(text, mode);
        if (write)
        {
            // ofstream doesn't create folders, and the fuzz one may not exist yet.
            std::filesystem::create_directories(c.dump.parent_path());
            // Binary here matches the binary read, so newlines aren't translated. The temporary
            // stream is closed at the end of the statement.
            std::ofstream(c.dump, std::ios::binary) << dump;
            continue;
        }
        SCOPED_TRACE(c.input.string());
        // A missing dump ends the whole test, while a differing one below is reported and the loop
        // goes on, so one run can show several changed dumps.
        ASSERT_TRUE(std::filesystem::exists(c.dump)) << "no stored dump " << c.dump;
        EXPECT_EQ(dump, ReadParseDumpFile(c.dump));
    }
    // Without this an empty corpus would pass with nothing compared. Fuzz inputs don't count
    // towards it, and it is checked when writing too.
    EXPECT_GE(shaders, 24u); // the corpus is there
}
} // namespace
