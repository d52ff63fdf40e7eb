// The binary form: a tag byte per node and its body (JsonBinaryTag). Writing walks an explicit stack and
// refuses a node met again on its own path; reading recurses at most kJsonBinaryMaxDepth containers deep
// and never reserves memory from a stored count: a count is checked against the bytes left, each item
// taking at least one.

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "Game/App/Json/JsonNode.h"
#include "Game/App/Json/JsonTexts.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::BinaryReader;
using vantor::BinaryWriter;
using vantor::ManagedString;
using vantor::Ref;

namespace
{
// Lengths are compared first, so a text that merely starts with the word is refused and the loop
// stays inside both. The text must not be null.
bool SameText(const ManagedString* text, const char* ascii)
{
    // The parse results below go unchecked on purpose of the comparison: only a text equal to what
    // the writer gives back takes a number tag. "12" parses to 12, is written "12" and becomes an
    // integer; "007" would come back as "7", matches no kind and stays text, keeping its zeros.
    const size_t n = std::strlen(ascii);
    if (static_cast<size_t>(text->length) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (text->Chars()[i] != static_cast<char16_t>(static_cast<unsigned char>(ascii[i])))
            return false;
    return true;
}

// The kind a value's text is written as: the first of integer, float, double and boolean whose
// conversion writer gives back exactly this text, else text.
JsonBinaryTag TagOf(const ManagedString* text)
{
    // Null is sorted out here because SameText reads the length straight away.
    if (text == nullptr)
        return JsonBinaryTag::Value;
    char buffer[64];
    int32_t asInt;
    vantor::TryParseInt32(text, asInt);
    if (vantor::FormatIntegerUtf8(asInt, false, nullptr, buffer, sizeof(buffer)) && SameText(text, buffer))
        return JsonBinaryTag::IntValue;
    // Float is tried ahead of double, so a text that a float reproduces takes the shorter body.
    // One with more digits than the float writer gives back fails here and goes on to double.
    float asFloat;
    vantor::TryParseSingle(text, asFloat);
    if (vantor::FormatNumberUtf8(asFloat, true, nullptr, buffer, sizeof(buffer)) && SameText(text, buffer))
        return JsonBinaryTag::FloatValue;
    double asDouble;
    vantor::TryParseDouble(text, asDouble);
    if (vantor::FormatNumberUtf8(asDouble, false, nullptr, buffer, sizeof(buffer)) && SameText(text, buffer))
        return JsonBinaryTag::DoubleValue;
    // The fallback only picks which word to compare with; a text that did not parse must still
    // equal that word exactly to be tagged a boolean.
    bool asBool;
    if (!vantor::TryParseBoolean(text, asBool))
        asBool = text->length > 0;
    if (SameText(text, asBool ? vantor::kTrueWord : vantor::kFalseWord))
        return JsonBinaryTag::BoolValue;
    return JsonBinaryTag::Value;
}

// Each body must be written with the call that mirrors the read for the same tag in ReadNode,
// since the tag alone tells the reader how many bytes follow.
void WriteValue(JsonValue* value, BinaryWriter* writer)
{
    ManagedString* text = value->_value.ptr;
    const JsonBinaryTag tag = TagOf(text);
    writer->WriteByte(static_cast<uint8_t>(tag));
    switch (tag)
    {
    case JsonBinaryTag::IntValue:
        writer->WriteInt32(value->GetAsInt());
        break;
    case JsonBinaryTag::FloatValue:
        writer->WriteSingle(value->GetAsFloat());
        break;
    case JsonBinaryTag::DoubleValue:
        writer->WriteDouble(value->GetAsDouble());
        break;
    case JsonBinaryTag::BoolValue:
        writer->WriteBool(value->GetAsBool());
        break;
    default:
        writer->WriteString(text);
        break;
    }
}

// One open container on the writer's path: next is the item to write, count the number already put
// in its header, and object says which cast of node is valid.
struct Frame
{
    JsonNode* node; // held by the tree the caller holds
    int32_t next;
    int32_t count;
    bool object;
};

[[noreturn]] void RaiseGeneral(const char* message)
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s", message);
}

// Bytes the reader's stream has left, or -1 when it cannot tell.
int64_t BytesLeft(BinaryReader* reader)
{
    vantor::Stream* stream = Ref<vantor::Stream>(reader->_stream).ptr;
    if (!stream->CanSeek())
        return -1;
    return stream->GetLength() - stream->GetPosition();
}

// Reads a container's item count and refuses it before any item is built. With 10 bytes left a
// count of 11 raises at once, while 10 passes. A stream that cannot seek gives -1 and skips the
// comparison, so a short one is only noticed by the reads that follow.
int32_t ReadCount(BinaryReader* reader)
{
    const int32_t count = reader->ReadInt32();
    if (count < 0)
        RaiseGeneral(jsontexts::kNegativeCountError);
    const int64_t left = BytesLeft(reader);
    if (left >= 0 && count > left)
        vantor::RaiseByClass(vantor::ClassOf<vantor::EndOfStreamException>(),
                             "Unable to read beyond the end of the stream.");
    return count;
}

// Reads one node, the tag first and then its body, calling itself for the items of a container.
JsonNode* ReadNode(BinaryReader* reader, int32_t depth)
{
    const uint8_t tag = reader->ReadByte();
    switch (static_cast<JsonBinaryTag>(tag))
    {
    case JsonBinaryTag::Array:
    case JsonBinaryTag::Object:
    {
        // The root is at depth 0, so containers are accepted at depths 0 to kJsonBinaryMaxDepth -
        // 1. Plain values may sit one level deeper, as only containers are checked.
        if (depth >= kJsonBinaryMaxDepth)
            RaiseGeneral(jsontexts::kTooDeepError);
        const int32_t count = ReadCount(reader);
        if (tag == static_cast<uint8_t>(JsonBinaryTag::Array))
        {
            Ref<JsonArray> array = JsonArray::New();
            for (int32_t i = 0; i < count; ++i)
                array->Append(ReadNode(reader, depth + 1));
            return array.ptr;
        }
        Ref<JsonObject> object = JsonObject::New();
        for (int32_t i = 0; i < count; ++i)
        {
            // The key comes before its value in the stream, so it is read in a statement of its
            // own ahead of the recursive call.
            Ref<ManagedString> key = reader->ReadString();
            object->Add(key.ptr, ReadNode(reader, depth + 1));
        }
        return object.ptr;
    }
    case JsonBinaryTag::Value:
        return JsonNode::FromString(reader->ReadString());
    case JsonBinaryTag::IntValue:
        return JsonValue::FromInt(reader->ReadInt32());
    case JsonBinaryTag::DoubleValue:
        return JsonValue::FromDouble(reader->ReadDouble());
    case JsonBinaryTag::BoolValue:
        return JsonValue::FromBool(reader->ReadBool());
    case JsonBinaryTag::FloatValue:
        return JsonValue::FromFloat(reader->ReadSingle());
    default:
        vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s%u", jsontexts::kUnknownTagError,
                             static_cast<unsigned>(tag));
    }
}

// Runs `body`, then closes `stream` whether or not body raised.
template <class Body> auto ClosingAfter(vantor::Stream* stream, Body body)
{
    try
    {
        if constexpr (std::is_void_v<decltype(body())>)
        {
            body();
            stream->Close();
        }
        else
        {
            // The result is kept in a local so that the stream is closed before it is returned; a
            // void body has nothing to keep and needs the other branch.
            auto result = body();
            stream->Close();
            return result;
        }
    }
    catch (...)
    {
        stream->Close();
        throw;
    }
}
} // namespace

// Writes the tree depth first, parents before items. An object holding 12 under "a" gives the
// object tag, count 1, the key "a", the integer tag and 12.
void JsonWriteBinaryTree(JsonNode* root, BinaryWriter* writer)
{
    Ref<BinaryWriter> out(writer);
    std::vector<Frame> path;
    std::unordered_set<const JsonNode*> onPath;
    // Writes one node's tag and body; a container's items follow through the stack.
    auto emit = [&](JsonNode* node)
    {
        // Covers a null root as well as a null item inside a container.
        if (node == nullptr)
            vantor::RaiseNullReference();
        // Classes are compared for identity, so the casts below rest on the exact class.
        const vantor::Class* klass = node->klass;
        if (klass == vantor::ClassOf<JsonValue>())
        {
            WriteValue(static_cast<JsonValue*>(node), out.ptr);
            return;
        }
        const bool object = klass == vantor::ClassOf<JsonObject>();
        if (!object && klass != vantor::ClassOf<JsonArray>())
            return; // placeholders and bare nodes write nothing
        // The set holds just the containers still open, so meeting one again means it contains
        // itself.
        if (!onPath.insert(node).second)
            RaiseGeneral(jsontexts::kCycleError);
        const int32_t count =
            object ? static_cast<JsonObject*>(node)->Count() : static_cast<JsonArray*>(node)->Count();
        out->WriteByte(static_cast<uint8_t>(object ? JsonBinaryTag::Object : JsonBinaryTag::Array));
        out->WriteInt32(count);
        path.push_back({node, 0, count, object});
    };
    emit(root);
    while (!path.empty())
    {
        Frame& frame = path.back();
        if (frame.next == frame.count)
        {
            // Leaving the container takes it off the path, so a node shared by two siblings is
            // written twice in full and is not taken for a cycle.
            onPath.erase(frame.node);
            path.pop_back();
            continue;
        }
        // The index moves on before emit, whose push_back may reallocate path and leave the frame
        // reference dangling. Nothing may read frame once emit has run.
        const int32_t i = frame.next++;
        if (frame.object)
        {
            JsonObject* object = static_cast<JsonObject*>(frame.node);
            out->WriteString(object->KeyAt(i));
            emit(object->ValueAt(i));
        }
        else
        {
            emit(static_cast<JsonArray*>(frame.node)->At(i));
        }
    }
    // The frames hold bare pointers into the tree, so root has to stay in use until the last of
    // them is done with.
    JsonKeepAlive(root);
}

// Flushes but leaves the stream open; closing it is up to the caller, as WriteBinaryFile and
// ToBase64 do.
void JsonNode::WriteBinary(vantor::Stream* stream)
{
    BinaryWriter* writer = BinaryWriter::New(stream);
    WriteBinaryNode(writer);
    writer->Flush();
}

void JsonNode::WriteBinaryFile(ManagedString* path)
{
    ManagedString* folder = vantor::Path::GetDirectoryName(path);
    // A bare file name has no folder part, and then there is nothing to create.
    if (vantor::StringLength(folder) > 0 && !vantor::Directory::Exists(folder))
        vantor::Directory::CreateDirectory(folder);
    Ref<vantor::FileStream> file = vantor::FileStream::Open(path, vantor::FileMode::Create, vantor::FileAccess::Write);
    ClosingAfter(file.ptr, [&] { WriteBinary(file.ptr); });
}

ManagedString* JsonNode::ToBase64()
{
    Ref<vantor::MemoryStream> stream = vantor::MemoryStream::New();
    WriteBinary(stream.ptr);
    // The array is taken after the close, so this relies on ToArray still working on a closed
    // memory stream.
    stream->Close();
    return vantor::Convert::ToBase64String(stream->ToArray());
}

// Takes one node from the reader's current position and starts the depth count at 0; bytes after
// that node are left unread.
JsonNode* JsonNode::ReadBinaryNode(BinaryReader* reader)
{
    return ReadNode(Ref<BinaryReader>(reader).ptr, 0);
}

JsonNode* JsonNode::ReadBinary(vantor::Stream* stream)
{
    return ReadBinaryNode(BinaryReader::New(stream));
}

JsonNode* JsonNode::ReadBinaryFile(ManagedString* path)
{
    Ref<vantor::FileStream> file = vantor::FileStream::Open(path, vantor::FileMode::Open, vantor::FileAccess::Read);
    return ClosingAfter(file.ptr, [&] { return ReadBinary(file.ptr); });
}

JsonNode* JsonNode::FromBase64(ManagedString* text)
{
    // Decoding comes before the stream exists, so a text that fails to decode raises with nothing
    // to close.
    Ref<vantor::MemoryStream> stream = vantor::MemoryStream::FromBytes(vantor::Convert::FromBase64String(text));
    return ClosingAfter(stream.ptr, [&] { return ReadBinary(stream.ptr); });
}
} // namespace game
