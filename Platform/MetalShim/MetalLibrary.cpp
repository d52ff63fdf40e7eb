// Libraries from source, functions and render pipeline states.
//
// The parse is light: it strips comments, checks that braces, brackets and parentheses balance, finds
// every "vertex T NAME(" and "fragment T NAME(" with a body, and reads the entry's arguments for their
// [[buffer(n)]], [[texture(n)]], [[sampler(n)]] and [[stage_in]] attributes. The size a buffer argument
// reads comes from the struct of that name in the text, laid out as the shading language lays it out
// (float3 takes 16 bytes, half3 8, matrices are columns of vectors); an unknown type has size 0.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "Platform/MetalShim/MetalShimObjects.h"

namespace
{
// A default TypeLayout, size 0 and alignment 0, is what the layout functions return when they
// can't work out a type, so test the size before dividing by the alignment.
struct TypeLayout
{
    uint64_t size = 0, alignment = 0;
};

// The table is built once, on the first call, by the lambda that initialises the static. C++ makes
// that initialisation thread-safe, and callers then share one constant map.
const std::map<std::string, TypeLayout>& BuiltinTypes()
{
    static const std::map<std::string, TypeLayout> types = [] {
        std::map<std::string, TypeLayout> t;
        const struct
        {
            const char* name;
            uint64_t scalar;
        } scalars[] = {{"float", 4}, {"int", 4}, {"uint", 4}, {"half", 2}, {"short", 2}, {"ushort", 2},
                       {"char", 1},  {"uchar", 1}, {"bool", 1}};
        for (const auto& s : scalars)
        {
            t[s.name] = {s.scalar, s.scalar};
            t[std::string(s.name) + "2"] = {2 * s.scalar, 2 * s.scalar};
            // A three-component vector has the layout of a four-component one. The packed forms
            // below keep their exact size and need only the alignment of one scalar, so
            // packed_float3 is 12 bytes aligned to 4.
            t[std::string(s.name) + "3"] = {4 * s.scalar, 4 * s.scalar};
            t[std::string(s.name) + "4"] = {4 * s.scalar, 4 * s.scalar};
            t[std::string("packed_") + s.name + "2"] = {2 * s.scalar, s.scalar};
            t[std::string("packed_") + s.name + "3"] = {3 * s.scalar, s.scalar};
            t[std::string("packed_") + s.name + "4"] = {4 * s.scalar, s.scalar};
        }
        // This must run after the loop above, because it reads the row vectors from the same map
        // and operator[] would insert a zero layout for a missing one. For float4x3 the column is
        // float3, 16 bytes, so four columns make 64 bytes aligned to 16.
        for (const char* scalar : {"float", "half"})
        {
            for (int columns = 2; columns <= 4; ++columns)
                for (int rows = 2; rows <= 4; ++rows)
                {
                    const TypeLayout column = t[std::string(scalar) + char('0' + rows)];
                    t[std::string(scalar) + char('0' + columns) + "x" + char('0' + rows)] = {column.size * columns,
                                                                                             column.alignment};
                }
        }
        return t;
    }();
    return types;
}

bool IsIdentifierChar(char c)
{
    // The cast matters: isalnum has undefined behaviour for a negative char, which a non-ASCII
    // byte can be. The same holds for the isspace calls below.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Can leave at equal to text.size(), so callers check the bound before they read text[at].
void SkipSpace(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

// Returns an empty string and leaves at in place when the character there can't be part of an
// identifier. Callers use that to detect that no name follows.
std::string ReadIdentifier(const std::string& text, size_t& at)
{
    const size_t start = at;
    while (at < text.size() && IsIdentifierChar(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// A type word such as "metal::float4", "texture2d<float>" or "ffpMtlVProgOutput".
std::string ReadTypeWord(const std::string& text, size_t& at)
{
    const size_t start = at;
    // While angle is above zero every character is taken, spaces and commas included, so
    // "texture2d<float, access::read>" is one word. Outside angle brackets, the first character
    // that is neither an identifier character nor a colon ends the word.
    int angle = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (IsIdentifierChar(c) || c == ':')
            ++at;
        else if (c == '<')
        {
            ++angle;
            ++at;
        }
        else if (c == '>' && angle > 0)
        {
            --angle;
            ++at;
        }
        else if (angle > 0)
            ++at;
        else
            break;
    }
    return text.substr(start, at - start);
}

// Lines count from 1. The clamp keeps the end iterator inside the text when at lies past its end.
size_t LineOf(const std::string& text, size_t at)
{
    return size_t(std::count(text.begin(), text.begin() + std::min(at, text.size()), '\n')) + 1;
}

// Comments and string literals become blanks (newlines kept, so line numbers hold).
bool StripComments(const std::string& source, std::string& out, std::string& failure)
{
    out = source;
    size_t i = 0;
    while (i < out.size())
    {
        if (out.compare(i, 2, "//") == 0)
        {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        }
        else if (out.compare(i, 2, "/*") == 0)
        {
            const size_t start = i;
            const size_t end = out.find("*/", i + 2);
            if (end == std::string::npos)
            {
                failure = MetalShimFormat("program_source:%zu: error: unterminated /* comment", LineOf(source, start));
                return false;
            }
            for (; i < end + 2; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        }
        else if (out[i] == '"')
        {
            // A literal is walked as a whole, so a comment marker inside it starts no comment. Its
            // text is blanked because a brace or the word "vertex" in it would mislead the later
            // scans.
            const size_t start = i++;
            // A backslash skips the character after it, so an escaped quote doesn't end the
            // literal. That step can carry i past the end of the text, which is why the check
            // below tests the size before it reads out[i].
            while (i < out.size() && out[i] != '"' && out[i] != '\n')
                i += out[i] == '\\' ? 2 : 1;
            if (i >= out.size() || out[i] != '"')
            {
                failure = MetalShimFormat("program_source:%zu: error: unterminated string literal", LineOf(source, start));
                return false;
            }
            for (size_t k = start; k <= i; ++k)
                out[k] = ' ';
            ++i;
        }
        else
            ++i;
    }
    return true;
}

// Keeps a stack of open brackets with their positions, so both order and count are checked: in
// "([)" the ')' expects '(' but finds '[' on top and fails. Text that passes lets MatchingClose
// find a partner for each opening bracket.
bool CheckBalance(const std::string& text, std::string& failure)
{
    std::vector<std::pair<char, size_t>> open;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '{' || c == '(' || c == '[')
            open.emplace_back(c, i);
        else if (c == '}' || c == ')' || c == ']')
        {
            const char expected = c == '}' ? '{' : c == ')' ? '(' : '[';
            if (open.empty() || open.back().first != expected)
            {
                failure = MetalShimFormat("program_source:%zu: error: unbalanced '%c'", LineOf(text, i), c);
                return false;
            }
            open.pop_back();
        }
    }
    if (!open.empty())
    {
        // The bracket reported is the one opened last among those still open, which is the
        // innermost.
        failure = MetalShimFormat("program_source:%zu: error: '%c' is never closed (text not terminated)",
                                  LineOf(text, open.back().second), open.back().first);
        return false;
    }
    return true;
}

// Expects open to be the position of an opening bracket. All three kinds share one depth counter,
// which gives the right partner only in text that has passed CheckBalance.
size_t MatchingClose(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        if (text[i] == '(' || text[i] == '{' || text[i] == '[')
            ++depth;
        else if (text[i] == ')' || text[i] == '}' || text[i] == ']')
        {
            if (--depth == 0)
                return i;
        }
    }
    return std::string::npos;
}

// Cuts after the last "::", so "metal::float4" becomes "float4". A name without a namespace comes
// back unchanged.
std::string StripNamespace(const std::string& type)
{
    const size_t colon = type.rfind("::");
    return colon == std::string::npos ? type : type.substr(colon + 2);
}

using StructMap = std::map<std::string, std::string>; // name -> member text

// Declared ahead because the two layout functions call each other: a struct's members may
// themselves be structs.
TypeLayout LayoutOf(const std::string& type, const StructMap& structs, int depth);

// Walks the members in order, rounding the running size up to each member's alignment before
// adding it. A body of "float3 a; float b;" reaches 16, then 20, and is rounded to 32 at the end.
// One member that can't be read makes the whole result the zero layout, so no partial size is
// returned.
TypeLayout StructLayout(const std::string& body, const StructMap& structs, int depth)
{
    // Starting the alignment at 1 keeps the final rounding from dividing by zero when the body has
    // no members.
    TypeLayout layout{0, 1};
    size_t start = 0;
    while (start < body.size())
    {
        // Members end at semicolons, so whatever follows the last one, usually white space, is
        // ignored.
        size_t end = body.find(';', start);
        if (end == std::string::npos)
            break;
        std::string member = body.substr(start, end - start);
        start = end + 1;
        // Drop attributes such as [[position]].
        for (size_t a; (a = member.find("[[")) != std::string::npos;)
        {
            const size_t b = member.find("]]", a);
            member.erase(a, b == std::string::npos ? std::string::npos : b + 2 - a);
        }
        size_t at = 0;
        SkipSpace(member, at);
        if (at >= member.size())
            continue;
        std::string type = ReadTypeWord(member, at);
        // One leading const is skipped, so that the word after it is used as the type.
        if (type == "const")
        {
            SkipSpace(member, at);
            type = ReadTypeWord(member, at);
        }
        SkipSpace(member, at);
        uint64_t count = 0;
        while (at < member.size())
        {
            // One or more declarators: name [N], name, ...
            const std::string name = ReadIdentifier(member, at);
            // Anything but a plain name here, such as the '*' of a pointer member, gives up on the
            // struct. The check also ensures that each pass of the loop consumes at least one
            // character, so the loop ends.
            if (name.empty())
                return {};
            uint64_t elements = 1;
            SkipSpace(member, at);
            if (at < member.size() && member[at] == '[')
            {
                const size_t close = member.find(']', at);
                if (close == std::string::npos)
                    return {};
                elements = std::strtoull(member.c_str() + at + 1, nullptr, 10);
                at = close + 1;
            }
            // Declarators of one statement share a type, so their elements can be summed: "float
            // a, b[3];" counts 1 + 3 = 4 elements, 16 bytes.
            count += elements;
            SkipSpace(member, at);
            if (at < member.size() && member[at] == ',')
            {
                ++at;
                SkipSpace(member, at);
            }
        }
        const TypeLayout element = LayoutOf(type, structs, depth + 1);
        // This has to come before the rounding, because an unknown type has alignment 0 and the
        // next line divides by it. A nested struct without members also has size 0 and ends here.
        if (element.size == 0)
            return {};
        // Rounds up to the next multiple of the alignment: a size of 20 with alignment 16 gives
        // (20 + 15) / 16 * 16 = 32. Aligning once is enough for the whole statement, as each
        // element's size is a multiple of its own alignment.
        layout.size = (layout.size + element.alignment - 1) / element.alignment * element.alignment;
        layout.size += element.size * count;
        layout.alignment = std::max(layout.alignment, element.alignment);
    }
    // Pads the tail to the struct's largest member alignment, so that elements of an array of this
    // struct stay aligned.
    layout.size = (layout.size + layout.alignment - 1) / layout.alignment * layout.alignment;
    return layout;
}

TypeLayout LayoutOf(const std::string& rawType, const StructMap& structs, int depth)
{
    const std::string type = StripNamespace(rawType);
    // Built-in names are looked up first, so a struct in the text with the same name as one of
    // them doesn't change its layout.
    const auto& builtins = BuiltinTypes();
    const auto builtin = builtins.find(type);
    if (builtin != builtins.end())
        return builtin->second;
    const auto found = structs.find(type);
    // The depth limit ends the recursion for a struct that contains itself, directly or through
    // another. The zero layout returned then makes every enclosing struct's layout zero as well.
    if (found == structs.end() || depth > 8)
        return {};
    return StructLayout(found->second, structs, depth);
}

// Expects text that has been stripped and balanced. If a name is defined twice, the later body
// replaces the earlier one.
StructMap FindStructs(const std::string& text)
{
    StructMap structs;
    size_t at = 0;
    while ((at = text.find("struct", at)) != std::string::npos)
    {
        // The characters on both sides are checked so that only the whole word counts, not
        // "structs" or "mystruct".
        const bool wordStart = at == 0 || !IsIdentifierChar(text[at - 1]);
        at += 6;
        if (!wordStart || (at < text.size() && IsIdentifierChar(text[at])))
            continue;
        SkipSpace(text, at);
        const std::string name = ReadIdentifier(text, at);
        SkipSpace(text, at);
        // Forward declarations and uses such as "struct Foo x" have no brace after the name and
        // are passed over.
        if (name.empty() || at >= text.size() || text[at] != '{')
            continue;
        const size_t close = MatchingClose(text, at);
        if (close == std::string::npos)
            break;
        structs[name] = text.substr(at + 1, close - at - 1);
        // Resuming at the closing brace skips the body, so a struct declared inside another gets
        // no entry of its own.
        at = close;
    }
    return structs;
}

// Splits an argument list at its top-level commas.
std::vector<std::string> SplitArguments(const std::string& list)
{
    std::vector<std::string> arguments;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i)
    {
        // A comma is supplied one place past the end, so the last argument is pushed by the same
        // branch as the others. An empty list therefore gives one empty argument, which
        // ReadArgument ignores. Counting angle brackets keeps "texture2d<float, access::read>"
        // whole.
        const char c = i < list.size() ? list[i] : ',';
        if (c == '(' || c == '[' || c == '<')
            ++depth;
        else if (c == ')' || c == ']' || c == '>')
            --depth;
        else if (c == ',' && depth == 0)
        {
            arguments.push_back(list.substr(start, i - start));
            start = i + 1;
        }
    }
    return arguments;
}

// Matches only the exact spelling "[[name(", without spaces. The number is read up to the first
// non-digit, so "[[buffer(2)]]" gives 2. When it returns false, index is left as it was.
bool AttributeIndex(const std::string& argument, const char* attribute, uint32_t& index)
{
    const std::string key = std::string("[[") + attribute + "(";
    const size_t at = argument.find(key);
    if (at == std::string::npos)
        return false;
    index = uint32_t(std::strtoul(argument.c_str() + at + key.size(), nullptr, 10));
    return true;
}

// The branches exclude each other, so an argument is recorded once at most. One with none of these
// attributes, such as a [[vertex_id]], adds nothing to function.
void ReadArgument(const std::string& argument, const StructMap& structs, MetalFunctionInfo& function)
{
    uint32_t index = 0;
    if (argument.find("[[stage_in]]") != std::string::npos)
        function.stageInput = true;
    else if (AttributeIndex(argument, "texture", index))
        function.textures.push_back(index);
    else if (AttributeIndex(argument, "sampler", index))
        function.samplers.push_back(index);
    else if (AttributeIndex(argument, "buffer", index))
    {
        // "constant T& name", "device const T* name" ...: the type is the word before '&' or '*'.
        const size_t mark = argument.find_first_of("&*");
        std::string typeName;
        if (mark != std::string::npos)
        {
            // Walks back from the mark, first over spaces and then over the type word. In
            // "constant Uniforms & u [[buffer(1)]]" end stops after the 's' and begin at the 'U',
            // giving "Uniforms". With no mark the type name stays empty and the size is 0.
            size_t end = mark;
            while (end > 0 && std::isspace(static_cast<unsigned char>(argument[end - 1])))
                --end;
            size_t begin = end;
            while (begin > 0 && (IsIdentifierChar(argument[begin - 1]) || argument[begin - 1] == ':'))
                --begin;
            typeName = argument.substr(begin, end - begin);
        }
        MetalFunction::BufferArgument buffer;
        buffer.index = index;
        buffer.typeName = StripNamespace(typeName);
        buffer.size = typeName.empty() ? 0 : LayoutOf(typeName, structs, 0).size;
        function.buffers.push_back(buffer);
    }
}
} // namespace

// The order matters: stripping comes first so that brackets in comments and strings aren't
// counted, and the balance check comes before any search for a closing bracket. On failure the
// list may already hold the functions read before the error, so use it only when the result is
// true.
bool MetalParseLibrarySource(const std::string& source, std::vector<MetalFunctionInfo>& functions,
                             std::string& failure)
{
    functions.clear();
    std::string text;
    if (!StripComments(source, text, failure) || !CheckBalance(text, failure))
        return false;
    const StructMap structs = FindStructs(text);
    for (size_t at = 0; at < text.size();)
    {
        // Moves on to the first character of a word, so "vertex" is compared with whole words and
        // never with the tail of a longer one.
        if (!IsIdentifierChar(text[at]) || (at > 0 && IsIdentifierChar(text[at - 1])))
        {
            ++at;
            continue;
        }
        const size_t wordStart = at;
        const std::string word = ReadIdentifier(text, at);
        if (word != "vertex" && word != "fragment")
            continue;
        // A separate cursor reads ahead. If this turns out not to be a function, at still stands
        // just after the word and the scan resumes there with nothing skipped.
        size_t cursor = at;
        SkipSpace(text, cursor);
        const std::string returnType = ReadTypeWord(text, cursor);
        SkipSpace(text, cursor);
        const std::string name = ReadIdentifier(text, cursor);
        SkipSpace(text, cursor);
        if (returnType.empty() || name.empty() || cursor >= text.size() || text[cursor] != '(')
            continue; // "vertex" used as a plain word
        const size_t close = MatchingClose(text, cursor);
        // CheckBalance has passed, so close is a real position and not npos.
        size_t body = close + 1;
        SkipSpace(text, body);
        // A declaration that ends in a semicolon stops the parse here, as the character after the
        // argument list must open the body.
        if (body >= text.size() || text[body] != '{')
        {
            failure = MetalShimFormat("program_source:%zu: error: function '%s' has no body", LineOf(text, wordStart),
                                      name.c_str());
            return false;
        }
        // Names are compared whatever the function type, so a vertex and a fragment function can't
        // share one. Overloads of an entry are rejected too.
        for (const MetalFunctionInfo& known : functions)
            if (known.name == name)
            {
                failure = MetalShimFormat("program_source:%zu: error: redefinition of '%s'", LineOf(text, wordStart),
                                          name.c_str());
                return false;
            }
        MetalFunctionInfo function;
        function.name = name;
        function.type = word == "vertex" ? MetalFunctionType::Vertex : MetalFunctionType::Fragment;
        for (const std::string& argument : SplitArguments(text.substr(cursor + 1, close - cursor - 1)))
            ReadArgument(argument, structs, function);
        functions.push_back(function);
        // Continues after the body, so nothing inside an entry function is read as another entry.
        at = MatchingClose(text, body) + 1;
    }
    if (functions.empty())
    {
        failure = "program_source: error: the text declares no vertex or fragment function";
        return false;
    }
    return true;
}

MetalLibrary MetalDevice::newLibraryWithSource(const std::string& source, const void*, MetalError* error)
{
    // Without a device object an empty handle is returned and *error isn't touched.
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    std::vector<MetalFunctionInfo> functions;
    std::string failure;
    bool accepted = MetalParseLibrarySource(source, functions, failure);
    if (accepted)
    {
        MetalSourceChecker checker;
        {
            // The lock is held only while the checker is copied. The call itself runs outside it,
            // so a slow check doesn't block other users of the mutex, and replacing the checker
            // meanwhile doesn't affect this call.
            std::lock_guard<std::mutex> lock(device->checkerMutex);
            checker = device->checker;
        }
        // The checker runs only on text the parse has accepted, and gets the original source with
        // its comments, not the stripped copy.
        if (checker && !checker(source, failure))
            accepted = false;
    }
    if (!accepted)
    {
        if (error)
        {
            error->code = 3; // compile failure
            error->localizedDescription = "Compilation failed: \n\n" + failure;
            error->localizedFailureReason = failure;
        }
        return {};
    }
    // Clears whatever an earlier failed call left in the caller's error object.
    if (error)
        *error = MetalError();
    MetalLibraryObject* library = new MetalLibraryObject();
    library->functions = std::move(functions);
    device->CountCreation(MetalObjectKind::Library);
    return MetalAdoptHandle<MetalLibrary>(library);
}

// Searches in source order. The parse rejects duplicate names, so the first match is the only one.
// The function object gets its own copy of the entry, and an unknown name gives an empty handle
// and counts no creation.
MetalFunction MetalLibrary::newFunctionWithName(const std::string& name) const
{
    const MetalLibraryObject* library = MetalObjectOf<MetalLibraryObject>(*this);
    if (!library)
        return {};
    for (const MetalFunctionInfo& info : library->functions)
        if (info.name == name)
        {
            MetalFunctionObject* function = new MetalFunctionObject();
            function->info = info;
            MetalSharedDeviceObject().CountCreation(MetalObjectKind::Function);
            return MetalAdoptHandle<MetalFunction>(function);
        }
    return {};
}

std::vector<std::string> MetalLibrary::functionNames() const
{
    std::vector<std::string> names;
    if (const MetalLibraryObject* library = MetalObjectOf<MetalLibraryObject>(*this))
        for (const MetalFunctionInfo& info : library->functions)
            names.push_back(info.name);
    return names;
}

std::string MetalFunction::name() const
{
    const MetalFunctionObject* function = MetalObjectOf<MetalFunctionObject>(*this);
    return function ? function->info.name : std::string();
}

// An empty handle yields the enum's zero value, which can't be told apart from a real answer by
// the result alone. Check the handle first, as CheckPipelineDescriptor does.
MetalFunctionType MetalFunction::functionType() const
{
    const MetalFunctionObject* function = MetalObjectOf<MetalFunctionObject>(*this);
    return function ? function->info.type : MetalFunctionType{};
}

std::vector<MetalFunction::BufferArgument> MetalFunction::shimBufferArguments() const
{
    const MetalFunctionObject* function = MetalObjectOf<MetalFunctionObject>(*this);
    return function ? function->info.buffers : std::vector<BufferArgument>();
}

std::vector<uint32_t> MetalFunction::shimTextureIndices() const
{
    const MetalFunctionObject* function = MetalObjectOf<MetalFunctionObject>(*this);
    return function ? function->info.textures : std::vector<uint32_t>();
}

std::vector<uint32_t> MetalFunction::shimSamplerIndices() const
{
    const MetalFunctionObject* function = MetalObjectOf<MetalFunctionObject>(*this);
    return function ? function->info.samplers : std::vector<uint32_t>();
}

bool MetalFunction::shimUsesStageInput() const
{
    const MetalFunctionObject* function = MetalObjectOf<MetalFunctionObject>(*this);
    return function && function->info.stageInput;
}

// Render pipeline states.

namespace
{
// Gives the bytes one attribute occupies in the vertex buffer. Normalized formats take the same
// space as the plain ones. Invalid and any format not listed give 0, which the descriptor check
// reports as unsupported.
uint64_t VertexFormatSize(MetalVertexFormat format)
{
    switch (format)
    {
    case MetalVertexFormat::UChar2:
    case MetalVertexFormat::UChar2Normalized:
        return 2;
    case MetalVertexFormat::UChar3:
    case MetalVertexFormat::UChar3Normalized:
        return 3;
    case MetalVertexFormat::UChar4:
    case MetalVertexFormat::UChar4Normalized:
    case MetalVertexFormat::Float:
        return 4;
    case MetalVertexFormat::Half2:
        return 4;
    case MetalVertexFormat::Half3:
        return 6;
    case MetalVertexFormat::Half4:
    case MetalVertexFormat::Float2:
        return 8;
    case MetalVertexFormat::Float3:
        return 12;
    case MetalVertexFormat::Float4:
        return 16;
    case MetalVertexFormat::Invalid:
        break;
    }
    return 0;
}

// Returns the first problem found, or an empty string when the descriptor is accepted. Each
// function handle is tested before its type is asked for.
std::string CheckPipelineDescriptor(const MetalRenderPipelineDescriptor& d)
{
    // The varargs formatter's %llu needs exactly unsigned long long, while uint64_t is unsigned
    // long on some platforms.
    const auto u = [](uint64_t v) { return (unsigned long long)v; };
    if (!d.vertexFunction)
        return "vertexFunction is not set";
    if (d.vertexFunction.functionType() != MetalFunctionType::Vertex)
        return "vertexFunction '" + d.vertexFunction.name() + "' is not a vertex function";
    if (!d.fragmentFunction)
        return "fragmentFunction is not set";
    if (d.fragmentFunction.functionType() != MetalFunctionType::Fragment)
        return "fragmentFunction '" + d.fragmentFunction.name() + "' is not a fragment function";
    for (uint32_t i = 0; i < kMetalMaxColorAttachments; ++i)
    {
        const MetalPixelFormat format = d.colorAttachments[i].pixelFormat;
        // Invalid marks an unused slot. All slots may be unused, so a depth-only pipeline passes
        // this loop.
        if (format == MetalPixelFormat::Invalid)
            continue;
        const MetalPixelFormatInfo* info = MetalGetPixelFormatInfo(format);
        // Depth and stencil formats are refused here even when they are renderable, because they
        // belong in their own attachment fields below.
        if (!info || !info->renderable || info->depth || info->stencil)
            return MetalShimFormat("colour attachment %u has pixel format %u, which is not a colour render format", i,
                                   unsigned(format));
    }
    if (d.depthAttachmentPixelFormat != MetalPixelFormat::Invalid &&
        d.depthAttachmentPixelFormat != MetalPixelFormat::Depth32Float)
        return MetalShimFormat("depth attachment pixel format %u is not a depth format",
                               unsigned(d.depthAttachmentPixelFormat));
    if (d.stencilAttachmentPixelFormat != MetalPixelFormat::Invalid &&
        d.stencilAttachmentPixelFormat != MetalPixelFormat::Stencil8)
        return MetalShimFormat("stencil attachment pixel format %u is not a stencil format",
                               unsigned(d.stencilAttachmentPixelFormat));
    if (d.sampleCount != 1 && d.sampleCount != 2 && d.sampleCount != 4)
        return MetalShimFormat("sample count %llu is not supported", u(d.sampleCount));
    if (d.vertexFunction.shimUsesStageInput() && !d.vertexDescriptor)
        return "vertex function '" + d.vertexFunction.name() + "' reads [[stage_in]] without a vertex descriptor";
    // A descriptor that is present is checked in full, even if the vertex function doesn't read
    // [[stage_in]].
    if (d.vertexDescriptor)
    {
        for (uint32_t i = 0; i < kMetalMaxVertexAttributes; ++i)
        {
            const MetalVertexAttributeDescriptor& attribute = d.vertexDescriptor->attributes[i];
            if (attribute.format == MetalVertexFormat::Invalid)
                continue;
            const uint64_t size = VertexFormatSize(attribute.format);
            if (size == 0)
                return MetalShimFormat("vertex attribute %u has format %u, which is not supported", i,
                                       unsigned(attribute.format));
            // The range test must come first, since it guards the index into layouts. A stride of
            // 0 counts as a layout that was never set.
            if (attribute.bufferIndex >= kMetalMaxBufferBindings ||
                d.vertexDescriptor->layouts[attribute.bufferIndex].stride == 0)
                return MetalShimFormat("vertex attribute %u reads buffer %llu, which has no layout", i,
                                       u(attribute.bufferIndex));
            const MetalVertexBufferLayoutDescriptor& layout = d.vertexDescriptor->layouts[attribute.bufferIndex];
            // The attribute must end within one stride: 12 bytes at offset 12 end at 24, which
            // fits a stride of 24 but not 20. Constant stepping is exempt because the data is not
            // advanced from vertex to vertex.
            if (layout.stepFunction != MetalVertexStepFunction::Constant && attribute.offset + size > layout.stride)
                return MetalShimFormat("vertex attribute %u (offset %llu, %llu bytes) does not fit the stride %llu of "
                                       "buffer %llu",
                                       i, u(attribute.offset), u(size), u(layout.stride), u(attribute.bufferIndex));
        }
    }
    return {};
}
} // namespace

// Makes the size table available outside this file, as the helper itself is in an unnamed
// namespace.
uint64_t MetalVertexFormatSize(MetalVertexFormat format)
{
    return VertexFormatSize(format);
}

MetalRenderPipelineState MetalDevice::newRenderPipelineStateWithDescriptor(
    const MetalRenderPipelineDescriptor& descriptor, MetalError* error)
{
    MetalDeviceObject* device = MetalObjectOf<MetalDeviceObject>(*this);
    if (!device)
        return {};
    // The check runs before anything is allocated, so a rejected descriptor creates no object and
    // isn't counted.
    const std::string problem = CheckPipelineDescriptor(descriptor);
    if (!problem.empty())
    {
        if (error)
        {
            error->code = 1;
            error->localizedDescription = "Render pipeline state creation failed";
            error->localizedFailureReason = problem;
        }
        return {};
    }
    if (error)
        *error = MetalError();
    MetalRenderPipelineStateObject* state = new MetalRenderPipelineStateObject();
    // The accepted descriptor is kept with the state, which is where label and shimDescriptor read
    // it back from.
    state->descriptor = descriptor;
    device->CountCreation(MetalObjectKind::RenderPipelineState);
    return MetalAdoptHandle<MetalRenderPipelineState>(state);
}

std::string MetalRenderPipelineState::label() const
{
    const MetalRenderPipelineStateObject* state = MetalObjectOf<MetalRenderPipelineStateObject>(*this);
    return state ? state->descriptor.label : std::string();
}

// Returns a copy, or a default descriptor for an empty handle, so the caller can change the fields
// of the result without altering those held by the state.
MetalRenderPipelineDescriptor MetalRenderPipelineState::shimDescriptor() const
{
    const MetalRenderPipelineStateObject* state = MetalObjectOf<MetalRenderPipelineStateObject>(*this);
    return state ? state->descriptor : MetalRenderPipelineDescriptor();
}
