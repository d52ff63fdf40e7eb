// The game's JSON library (the game's own dialect; the `json` target is the host's reader) on the managed
// runtime with the game's application classes registered. The first byte picks the mode:
//   0  the rest as UTF-8 text, 3 the rest as UTF-16 code units (lone surrogates included): parsed, then
//      written with both writers and parsed again, which must give the same keys and texts except for the
//      dialect's documented losses (members and children with empty text values, blanks at the ends of a
//      key that closes its object); the tree also goes through the Base64 form;
//   1  the rest as the binary form;
//   2  the rest as Base64 text of the binary form.
// A tree read from bytes is written and read again until its bytes no longer change (one more round: the
// first write turns unpaired surrogates into U+FFFD). Bad input must end in a managed exception, never in
// a crash, a read past the input or a stack overflow.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tests/AppRuntime.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Tools/Fuzz/FuzzSupport.h"

using game::JsonArray;
using game::JsonNode;
using game::JsonObject;
using game::JsonValue;
using vantor::ManagedString;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!apptest::StartAppRuntime())
        std::abort();
    return 0;
}

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: game JSON %s\n", what);
    std::abort();
}

template <class Body> bool Managed(Body body)
{
    try
    {
        body();
        return true;
    }
    catch (const vantor::ManagedException&)
    {
        return false;
    }
}

std::u16string Units(const ManagedString* text)
{
    return text ? std::u16string(text->Chars(), size_t(text->length)) : std::u16string();
}

std::u16string Trim(const std::u16string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && vantor::IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && vantor::IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool IsEmptyValue(JsonNode* node)
{
    return node->klass == vantor::ClassOf<JsonValue>() && vantor::StringLength(node->GetValue()) == 0;
}

// What reading `a`'s written text back must give, compared with `b`, over an explicit stack (the tree may
// be nested as deep as the text was).
void CheckReadBack(JsonNode* a, JsonNode* b)
{
    std::vector<std::pair<JsonNode*, JsonNode*>> pending{{a, b}};
    while (!pending.empty())
    {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (x == nullptr || y == nullptr || x->klass != y->klass)
            Fail("text read back as another kind of node");
        if (x->klass == vantor::ClassOf<JsonValue>())
        {
            if (Units(x->GetValue()) != Units(y->GetValue()))
                Fail("value read back with another text");
            continue;
        }
        if (x->klass == vantor::ClassOf<JsonArray>())
        {
            JsonArray* ax = static_cast<JsonArray*>(x);
            JsonArray* ay = static_cast<JsonArray*>(y);
            std::vector<JsonNode*> kept;
            for (int32_t i = 0; i < ax->Count(); ++i)
                if (!IsEmptyValue(ax->At(i)))
                    kept.push_back(ax->At(i));
            if (int32_t(kept.size()) != ay->Count())
                Fail("array read back with another child count");
            for (size_t i = 0; i < kept.size(); ++i)
                pending.push_back({kept[i], ay->At(int32_t(i))});
            continue;
        }
        JsonObject* ox = static_cast<JsonObject*>(x);
        JsonObject* oy = static_cast<JsonObject*>(y);
        // The members the reader stores again: those with empty text values go, and the last one written,
        // when a value that stays, closes the object and so has its key trimmed (then stored like any
        // member).
        std::vector<std::pair<std::u16string, JsonNode*>> members;
        for (int32_t i = 0; i < ox->Count(); ++i)
            if (!IsEmptyValue(ox->ValueAt(i)))
                members.push_back({Units(ox->KeyAt(i)), ox->ValueAt(i)});
        const bool lastClosesAsValue = ox->Count() > 0 && !IsEmptyValue(ox->ValueAt(ox->Count() - 1)) &&
                                       ox->ValueAt(ox->Count() - 1)->klass == vantor::ClassOf<JsonValue>();
        if (lastClosesAsValue)
        {
            auto last = members.back();
            members.pop_back();
            last.first = Trim(last.first);
            if (!last.first.empty())
            {
                bool replaced = false;
                for (auto& member : members)
                    if (member.first == last.first)
                    {
                        member.second = last.second;
                        replaced = true;
                        break;
                    }
                if (!replaced)
                    members.push_back(last);
            }
        }
        if (int32_t(members.size()) != oy->Count())
            Fail("object read back with another member count");
        for (size_t i = 0; i < members.size(); ++i)
        {
            if (members[i].first != Units(oy->KeyAt(int32_t(i))))
                Fail("member read back under another key");
            pending.push_back({members[i].second, oy->ValueAt(int32_t(i))});
        }
    }
}

vantor::ArrayOf<uint8_t>* BinaryOf(JsonNode* node)
{
    vantor::MemoryStream* stream = vantor::MemoryStream::New();
    node->WriteBinary(stream);
    return stream->ToArray();
}

bool SameBytes(vantor::ArrayOf<uint8_t>* a, vantor::ArrayOf<uint8_t>* b)
{
    return a->Count() == b->Count() && std::memcmp(a->Elements(), b->Elements(), size_t(a->Count())) == 0;
}

JsonNode* ReadBytes(vantor::ArrayOf<uint8_t>* bytes)
{
    return JsonNode::ReadBinary(vantor::MemoryStream::FromBytes(bytes));
}

// A tree read from the binary form: its bytes settle after one more write.
void CheckBinaryRoundTrip(JsonNode* tree)
{
    if (tree == nullptr)
        return;
    vantor::ArrayOf<uint8_t>* first = nullptr;
    if (!Managed([&] { first = BinaryOf(tree); }))
        return; // a tree without text to write (cannot come from bytes) or a loop
    JsonNode* again = nullptr;
    if (!Managed([&] { again = ReadBytes(first); }))
        Fail("binary form written by the library does not read back");
    vantor::ArrayOf<uint8_t>* second = BinaryOf(again);
    if (!SameBytes(first, second))
        Fail("binary form changed on a second round");
    // And as text: every tree from bytes can be written.
    Managed([&] { again->ToCompactString(); });
}

// Containers nested in the deepest path.
int32_t Depth(JsonNode* root)
{
    int32_t deepest = 0;
    std::vector<std::pair<JsonNode*, int32_t>> pending{{root, 1}};
    while (!pending.empty())
    {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->klass == vantor::ClassOf<JsonValue>())
            continue;
        deepest = depth > deepest ? depth : deepest;
        vantor::ArrayOf<vantor::Ref<JsonNode>>* children = node->GetChildren();
        for (int32_t i = 0; i < children->Count(); ++i)
            pending.push_back({children->Elements()[i].ptr, depth + 1});
    }
    return deepest;
}

// The indented text grows with the square of the depth (every line carries its indentation): deeper
// trees go through the compact writer only.
constexpr int32_t kIndentedDepthLimit = 1000;

void CheckText(ManagedString* text)
{
    JsonNode* root = nullptr;
    if (!Managed([&] { root = JsonNode::Parse(text); }) || root == nullptr)
        return;
    JsonNode* fromCompact = nullptr;
    if (!Managed([&] { fromCompact = JsonNode::Parse(root->ToCompactString()); }))
        Fail("compact text does not read back");
    CheckReadBack(root, fromCompact);
    if (Depth(root) <= kIndentedDepthLimit)
    {
        JsonNode* fromIndented = nullptr;
        if (!Managed([&] { fromIndented = JsonNode::Parse(root->ToIndentedString(vantor::StringNew("\t"))); }))
            Fail("indented text does not read back");
        CheckReadBack(root, fromIndented);
    }
    // Through the Base64 form (a tree nested beyond the binary reader's limit is refused there).
    JsonNode* fromBase64 = nullptr;
    if (Managed([&] { fromBase64 = JsonNode::FromBase64(root->ToBase64()); }))
        CheckBinaryRoundTrip(fromBase64);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t mode = input.U8() % 4;
    const uint8_t* rest = input.Rest();
    const size_t restSize = input.RestSize();
    switch (mode)
    {
    case 0:
        CheckText(vantor::StringNewWithLength(reinterpret_cast<const char*>(rest), restSize));
        break;
    case 3:
    {
        std::u16string units(restSize / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = char16_t(rest[2 * i] | rest[2 * i + 1] << 8);
        CheckText(vantor::StringNewUtf16(units.data(), int32_t(units.size())));
        break;
    }
    case 1:
    {
        vantor::ArrayOf<uint8_t>* bytes = vantor::ArrayOf<uint8_t>::New(int32_t(restSize));
        if (restSize)
            std::memcpy(bytes->Elements(), rest, restSize);
        JsonNode* tree = nullptr;
        if (Managed([&] { tree = ReadBytes(bytes); }))
            CheckBinaryRoundTrip(tree);
        break;
    }
    default:
    {
        JsonNode* tree = nullptr;
        ManagedString* text = vantor::StringNewWithLength(reinterpret_cast<const char*>(rest), restSize);
        if (Managed([&] { tree = JsonNode::FromBase64(text); }))
            CheckBinaryRoundTrip(tree);
        break;
    }
    }
    return 0;
}
