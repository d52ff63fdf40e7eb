// The four passes over a script instance's command list. Every pass walks the same flat list; what each
// does with a command is below, one runner per transfer functor.
//
// Passes that only describe, write or report (type tree, binary write, reference pass without
// write-back) never change the instance: a null class field or element is described from its class or
// written from a temporary default instance that is not stored, and a reference pass without write-back
// only reports IDs. Reads and reference passes with write-back fill the instance.

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"

namespace
{
using Kind = ScriptFieldKind;
using Op = SerializationOp;

// An instance ID as the functors move it.
struct IDReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Object>"; }
};

// Offsets count from the start of a managed object, header included. Data of a value type held in
// place has no header, so its 16 bytes are taken off: offset 24 gives data + 24 in an object and
// data + 8 in a value. The owner's data must not be null.
char* FieldAddress(ScriptingFieldOwner owner, int32_t offset)
{
    return static_cast<char*>(owner.data) + offset - (owner.isValueData ? 16 : 0);
}

// Returns the field itself, not a copy, so assigning through the result changes the instance.
// Callers that only read copy the pointer into a local. Valid only for fields that hold an object
// reference.
ScriptingObjectPtr& ObjectSlot(ScriptingFieldOwner owner, const ScriptFieldDescriptor& descriptor)
{
    return *reinterpret_cast<ScriptingObjectPtr*>(FieldAddress(owner, descriptor.offset));
}

// Kinds narrower than four bytes. The stream is aligned after such a field or an array of them,
// and the type tree, write and read passes must agree on this, or the reader loses its place.
bool IsShortKind(Kind kind)
{
    return kind == Kind::kBool || kind == Kind::kChar || kind == Kind::kSInt8 || kind == Kind::kUInt8 ||
           kind == Kind::kSInt16 || kind == Kind::kUInt16;
}

// Kinds whose values can move as a block, a whole array at once. A matrix has a fixed size too,
// but it is stored row by row while memory holds columns, so it is moved float by float.
bool IsPlainKind(Kind kind)
{
    return ScriptFieldKindPlainSize(kind) > 0 && kind != Kind::kMatrix4x4;
}

// Calls op with a null pointer of the native type of an engine value kind; false for other kinds.
template <class Op> bool WithEngineValueType(Kind kind, Op op)
{
    // The pointer only carries the type and is never dereferenced; callers get the type back with
    // remove_pointer. A kind added here is picked up by MinStoredSize and by the type tree, write
    // and read passes, but not by the remap pass, which tests for GUIStyle itself.
    switch (kind)
    {
    case Kind::kAnimationCurve:
        op(static_cast<AnimationCurve*>(nullptr));
        return true;
    case Kind::kGradient:
        op(static_cast<Gradient*>(nullptr));
        return true;
    case Kind::kRectOffset:
        op(static_cast<RectOffset*>(nullptr));
        return true;
    case Kind::kGUIStyle:
        op(static_cast<GUIStyle*>(nullptr));
        return true;
    default:
        return false;
    }
}

// The fewest stored bytes of one element, for the count check.
size_t MinStoredSize(Kind kind)
{
    // Strings and references get their own minimum: an empty string still stores its 4-byte count.
    // The figure must not exceed what the smallest element really takes, since the stored array
    // count is checked against it.
    size_t size = static_cast<size_t>(ScriptFieldKindPlainSize(kind));
    if (kind == Kind::kString)
        size = 4;
    else if (kind == Kind::kReference)
        size = 8;
    WithEngineValueType(kind, [&](auto* native)
                        { size = std::remove_pointer_t<decltype(native)>::kMinStoredSize; });
    return size;
}

// The (array, count) an array or List`1 field holds, without creating anything; (null, -1) for a null
// array or list and without an instance.
struct ArrayView
{
    ScriptingArrayPtr array;
    // For a list this can be less than the array's length; the elements past it are spare
    // capacity.
    int count;
};

// Reads the field as it stands and never changes the instance, which the write and report-only
// passes rely on. A null array or list gives -1, apart from an empty one, which gives 0; the
// callers' loops run zero times for both.
ArrayView PeekArray(ScriptingFieldOwner owner, const ScriptFieldDescriptor& descriptor)
{
    if (owner.data == nullptr)
        return {nullptr, -1};
    char* slot = FieldAddress(owner, descriptor.offset);
    if (!descriptor.isList)
    {
        ScriptingArrayPtr array = *reinterpret_cast<ScriptingArrayPtr*>(slot);
        return array != nullptr ? ArrayView{array, static_cast<int>(ScriptingArrayGetLength(array))}
                                : ArrayView{nullptr, -1};
    }
    ScriptingObjectPtr list = *reinterpret_cast<ScriptingObjectPtr*>(slot);
    // A list keeps its elements in an inner array; descriptor.klass is the list's class here, and
    // the items field is looked up in it.
    ScriptingFieldPtr items = ScriptingListGetItemsField(descriptor.klass);
    if (list == nullptr || items == nullptr)
        return {nullptr, -1};
    char* itemsSlot = reinterpret_cast<char*>(list) + ScriptingFieldGetOffset(items);
    ScriptingArrayPtr array = *reinterpret_cast<ScriptingArrayPtr*>(itemsSlot);
    if (array == nullptr)
        return {nullptr, -1};
    // The list's 32-bit count follows its items reference; a count beyond the items is not trusted.
    int32_t count = *reinterpret_cast<const int32_t*>(itemsSlot + 8);
    const int length = static_cast<int>(ScriptingArrayGetLength(array));
    // With 4 items a count of 6 becomes 4 and a count of -1 becomes 0, so loops over the view stay
    // inside the array.
    if (count < 0 || count > length)
        count = count < 0 ? 0 : length;
    return {array, count};
}

void* ElementAddress(ScriptingArrayPtr array, int index, const ScriptFieldDescriptor& descriptor)
{
    return ScriptingArrayElementAddress(array, index, descriptor.elementSize);
}

// Plain values move as fixed-size copies through the cursor's in-block fast path.
template <size_t N> struct RawBytes
{
    unsigned char bytes[N];
};

// Calls op with std::integral_constant<size_t, N> for the sizes of plain values, with N = 0 for others.
template <class Op> void WithFixedSize(int size, Op op)
{
    // The size travels as a type, so the generic lambda can use it as a compile-time constant.
    // Size 12 calls op with N = 12 and gives a fixed 12-byte copy; size 24 has no case and calls
    // op with N = 0, the sign to use the run-time size instead.
    switch (size)
    {
    case 1:
        op(std::integral_constant<size_t, 1>());
        break;
    case 2:
        op(std::integral_constant<size_t, 2>());
        break;
    case 4:
        op(std::integral_constant<size_t, 4>());
        break;
    case 8:
        op(std::integral_constant<size_t, 8>());
        break;
    case 12:
        op(std::integral_constant<size_t, 12>());
        break;
    case 16:
        op(std::integral_constant<size_t, 16>());
        break;
    default:
        op(std::integral_constant<size_t, 0>());
        break;
    }
}

void WritePlain(BufferedCacheWriter& writer, const char* address, int size)
{
    WithFixedSize(size,
                  [&](auto fixed)
                  {
                      constexpr size_t N = decltype(fixed)::value;
                      // The branch not taken is discarded at compile time; with N = 0, RawBytes<0>
                      // would declare an array of no elements.
                      if constexpr (N == 0)
                          writer.Write(address, static_cast<size_t>(size));
                      else
                      {
                          RawBytes<N> value;
                          std::memcpy(&value, address, N);
                          writer.WriteValue(value);
                      }
                  });
}

void ReadPlain(BufferedCacheReader& reader, char* address, int size)
{
    WithFixedSize(size,
                  [&](auto fixed)
                  {
                      constexpr size_t N = decltype(fixed)::value;
                      if constexpr (N == 0)
                          reader.Read(address, static_cast<size_t>(size));
                      else
                      {
                          RawBytes<N> value;
                          reader.ReadValue(value);
                          std::memcpy(address, &value, N);
                      }
                  });
}

// Script and field names for reports.
struct ReportContext
{
    // Used only for the error text about a reference of the wrong class; null gives an empty
    // script name there.
    ScriptingClassPtr scriptClass;
};

// The wrapper of an instance ID, or null when the object is of another class than the declared one.
ScriptingObjectPtr CheckedWrapperForInstanceID(int32_t instanceID, uint32_t transferFlags,
                                               ScriptingClassPtr declared, const char* fieldName,
                                               const ReportContext& report)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr wrapper = InstanceIDToScriptWrapper(instanceID, static_cast<int>(transferFlags));
    if (wrapper == nullptr || declared == nullptr)
        return wrapper;
    ScriptingClassPtr actual = ScriptingObjectGetClass(wrapper);
    if (ScriptingClassIsSubclassOf(actual, declared))
        return wrapper;
    // A wrong object is reported and replaced by null, because managed code would use the field as
    // the declared class without testing it. With a declared class 'Light' and a stored 'Camera',
    // the text names both classes, the field and the script.
    std::string text = std::string("The object of class '") + ScriptingClassGetName(actual) +
                       "' stored in field '" + fieldName + "' of script '" +
                       (report.scriptClass != nullptr ? ScriptingClassGetName(report.scriptClass) : "") +
                       "' is not a '" + ScriptingClassGetName(declared) + "'; the field is set to null.";
    LogEngineMessage(text.c_str(), 0, "", __LINE__, kLogError, 0);
    return nullptr;
}

// Engine value classes: managed object <-> native temporary.
template <class Native> void ManagedToNative(ScriptingObjectPtr object, Native& native)
{
    // A null object, or one without a native part, leaves native as the caller built it. Callers
    // pass a default-constructed value, so defaults are what they go on with.
    if (Native* source = ManagedToNativeObject<Native>(object))
        native = *source;
}

// Copies into the managed object, creating it (and storing it into *slot) when it is null.
template <class Native>
ScriptingObjectPtr NativeToManaged(const Native& native, ScriptingClassPtr klass, ScriptingObjectPtr& slot)
{
    // slot is the field itself, so a new object is stored in the instance at once. If its
    // constructor left no native object, the copy below is skipped and the object stays as it is.
    if (slot == nullptr)
        slot = NewConstructedScriptingObject(klass);
    if (Native* target = ManagedToNativeObject<Native>(slot))
        *target = native;
    return slot;
}

void CallCallback(const SerializationCommand& command, ScriptingFieldOwner owner)
{
    // An object that could not be created leaves no receiver, so its callback is skipped.
    if (owner.data == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(command.method);
    // Methods of value types take the value data as their receiver.
    invocation.object = static_cast<ScriptingObjectPtr>(owner.data);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// Type tree
// ---------------------------------------------------------------------------------------------------------

void DescribeLeaf(TypeTreeBuildTransfer& transfer, const char* name, const char* type, int size)
{
    transfer.BeginNode(name, type, nullptr, kMetaNone);
    transfer.SetCurrentByteSize(size);
    transfer.EndNode();
}

void DescribeFloats(TypeTreeBuildTransfer& transfer, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        DescribeLeaf(transfer, names[i], "float", 4);
}

// The children of one value of the kind under the current node.
void DescribeValue(TypeTreeBuildTransfer& transfer, Kind kind)
{
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    switch (kind)
    {
    case Kind::kString:
    {
        TempString text;
        transfer.TransferString(text);
        transfer.Align();
        break;
    }
    case Kind::kVector2:
    case Kind::kVector3:
    case Kind::kVector4:
    case Kind::kQuaternion:
        transfer.AddMetaFlag(kMetaValueStructure);
        // Four bytes per float: a Vector3 of 12 bytes gives 12 / 4 = 3 leaves, x, y and z.
        DescribeFloats(transfer, kXYZW, ScriptFieldKindPlainSize(kind) / 4);
        break;
    case Kind::kRect:
        transfer.SetVersion(2);
        DescribeFloats(transfer, kRect, 4);
        break;
    case Kind::kMatrix4x4:
    {
        Matrix4x4f matrix;
        matrix.Transfer(transfer);
        break;
    }
    case Kind::kBounds:
        for (const char* name : {"m_Center", "m_Extent"})
        {
            transfer.BeginNode(name, "Vector3f", nullptr, kMetaValueStructure);
            DescribeFloats(transfer, kXYZW, 3);
            transfer.EndNode();
        }
        break;
    case Kind::kColor:
        transfer.AddMetaFlag(kMetaValueStructure);
        DescribeFloats(transfer, kRGBA, 4);
        break;
    case Kind::kColor32:
        DescribeLeaf(transfer, "rgba", "unsigned int", 4);
        break;
    case Kind::kLayerMask:
        DescribeLeaf(transfer, "m_Bits", "unsigned int", 4);
        break;
    case Kind::kReference:
    {
        IDReference reference;
        transfer.TransferReference(reference);
        break;
    }
    // Numbers and bools have no children: when the kind is not an engine value class, only the
    // byte size of the current node is set.
    default:
        // Engine value classes are described by their own routine, from a default value.
        if (!WithEngineValueType(kind,
                                 [&](auto* native)
                                 {
                                     std::remove_pointer_t<decltype(native)> value;
                                     value.Transfer(transfer);
                                 }))
            transfer.SetCurrentByteSize(ScriptFieldKindPlainSize(kind));
        break;
    }
}

// The loop every pass shares: each command goes to the pass's handler; nested-class and class-element
// commands hand their handler the sub-commands that follow them and are stepped over here.
template <class Pass> class CommandRunner
{
public:
    void Run(const SerializationCommand* command, const SerializationCommand* end, ScriptingFieldOwner owner)
    {
        Pass& pass = static_cast<Pass&>(*this);
        while (command != end)
        {
            // The step comes first, so in the cases below command already points at the first
            // sub-command, if there is one.
            const SerializationCommand& current = *command++;
            const ScriptFieldDescriptor& d = current.descriptor;
            switch (current.op)
            {
            case Op::kField:
                pass.OnField(current, owner);
                break;
            case Op::kArray:
                pass.OnArray(d, owner);
                break;
            case Op::kClassArray:
                pass.OnClassArray(d, owner, command);
                // The count covers sub-commands at all depths. A class with two number fields and
                // a nested class of three fields has 2 + 1 + 3 = 6; a smaller count would run the
                // rest against the outer owner with offsets of another class.
                command += d.subCommandCount;
                break;
            case Op::kNested:
                pass.OnNested(d, owner, command);
                command += d.subCommandCount;
                break;
            case Op::kBeforeWrite:
                pass.OnBeforeWrite(current, owner);
                break;
            case Op::kAfterRead:
                pass.OnAfterRead(current, owner);
                break;
            }
        }
    }
};

class TypeTreeRunner : public CommandRunner<TypeTreeRunner>
{
public:
    explicit TypeTreeRunner(TypeTreeBuildTransfer& transfer) : m_Transfer(transfer) {}

    // Describes from the classes alone: the instance is never read or changed. With an instance, the nodes
    // of its plain fields (numbers and bools, also inside nested value and class fields) carry the field's
    // address, so that curve bindings can reach the value; everything else carries none.
    void OnField(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        const ScriptFieldDescriptor& d = command.descriptor;
        // A vector's own node gets the address as well, while its x, y and z leaves get none. The
        // null test comes first because FieldAddress would compute from a null base.
        const void* address = owner.data != nullptr && IsPlainKind(command.kind) ? FieldAddress(owner, d.offset) : nullptr;
        m_Transfer.BeginNode(d.name, d.typeName, address, static_cast<TransferMetaFlags>(d.metaFlags));
        DescribeValue(m_Transfer, command.kind);
        m_Transfer.EndNode();
        // Matches the alignment that the write pass makes after a short value, so the tree
        // describes the bytes as they are stored.
        if (IsShortKind(command.kind))
            m_Transfer.Align();
    }
    void OnArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner)
    {
        // Three levels: the field, an "Array" node for the stored sequence, and one "data" node
        // that describes the element kind once, whatever the instance's array holds.
        m_Transfer.BeginNode(d.name, "vector", nullptr, static_cast<TransferMetaFlags>(d.metaFlags));
        m_Transfer.BeginArrayNode("Array", "Array", nullptr, kMetaNone);
        m_Transfer.BeginNode("data", d.elementTypeName, nullptr, kMetaNone);
        DescribeValue(m_Transfer, d.elementKind);
        m_Transfer.EndNode();
        m_Transfer.EndArrayNode();
        // Bool and byte arrays are aligned here and again after the outer node, just as WriteArray
        // calls Align twice for them. The second call adds no bytes, as the stream is aligned
        // already.
        if (d.elementKind == Kind::kBool || d.elementKind == Kind::kUInt8)
            m_Transfer.Align();
        m_Transfer.EndNode();
        if (IsShortKind(d.elementKind))
            m_Transfer.Align();
    }
    void OnClassArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner,
                      const SerializationCommand* sub)
    {
        // The node's type is the element class's name instead of "vector", and no alignment
        // follows: the fields inside each element see to their own.
        m_Transfer.BeginNode(d.name, d.elementTypeName, nullptr, static_cast<TransferMetaFlags>(d.metaFlags));
        m_Transfer.BeginArrayNode("Array", "Array", nullptr, kMetaNone);
        m_Transfer.BeginNode("data", "Generic Managed", nullptr, kMetaNone);
        // The element describes every element: no address of its own.
        Run(sub, sub + d.subCommandCount, ScriptingFieldOwner{nullptr, false});
        m_Transfer.EndNode();
        m_Transfer.EndArrayNode();
        m_Transfer.EndNode();
    }
    void OnNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner, const SerializationCommand* sub)
    {
        m_Transfer.BeginNode(d.name, d.typeName, nullptr, static_cast<TransferMetaFlags>(d.metaFlags));
        // The nested fields' owner as the write pass finds it: a value held in place, or the object the
        // field refers to (none while it is null).
        ScriptingFieldOwner nested{nullptr, false};
        if (owner.data != nullptr)
            nested = d.isValueType ? ScriptingFieldOwner{FieldAddress(owner, d.offset), true}
                                   : ScriptingFieldOwner{ObjectSlot(owner, d), false};
        Run(sub, sub + d.subCommandCount, nested);
        m_Transfer.EndNode();
    }
    // Describing runs no script code, so both callbacks are ignored.
    void OnBeforeWrite(const SerializationCommand&, ScriptingFieldOwner) {}
    void OnAfterRead(const SerializationCommand&, ScriptingFieldOwner) {}

private:
    TypeTreeBuildTransfer& m_Transfer;
};

// Binary write
// ---------------------------------------------------------------------------------------------------------

void WriteMatrix(BinaryWriteTransfer& transfer, const float* columnMajor)
{
    // Memory holds columns one after another, the stream holds rows. Row 0 takes indices 0, 4, 8
    // and 12, row 1 takes 1, 5, 9 and 13. ReadValue uses the same index order.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.WriteDirect(&columnMajor[row + column * 4], sizeof(float));
}

// Stored text ends at the first NUL. ASCII text, the common case, is stored without a conversion buffer.
void WriteString(BinaryWriteTransfer& transfer, ScriptingStringPtr string)
{
    const int32_t length = string != nullptr ? string->length : 0;
    const char16_t* units = string != nullptr ? string->Chars() : nullptr;
    int32_t ascii = 0;
    // Stops at the first NUL, at the first unit of 0x80 or above, or at the end. In "abc" followed
    // by a NUL and more text, ascii is 3 and the rest is not stored.
    while (ascii < length && units[ascii] != 0 && units[ascii] < 0x80)
        ++ascii;
    // The length test must come first: at ascii == length there is no unit left to read, and for a
    // null string units itself is null.
    if (ascii == length || units[ascii] == 0)
    {
        char buffer[256];
        transfer.TransferBasicData(ascii);
        // Each ASCII unit becomes one byte, in pieces of the buffer's size: 600 characters go out
        // as 256, 256 and 88.
        for (int32_t first = 0; first < ascii; first += static_cast<int32_t>(sizeof(buffer)))
        {
            const int32_t count = std::min(ascii - first, static_cast<int32_t>(sizeof(buffer)));
            for (int32_t i = 0; i < count; ++i)
                buffer[i] = static_cast<char>(units[first + i]);
            transfer.WriteDirect(buffer, static_cast<size_t>(count));
        }
        transfer.Align();
        return;
    }
    std::string text = ScriptingStringToUtf8(string);
    // Building from c_str() ends the text at its first NUL, the same rule the ASCII path keeps.
    TempString stored(text.c_str());
    transfer.TransferString(stored);
    transfer.Align();
}

// True when the managed string holds exactly this ASCII text, so a read can keep it: strings are
// immutable, and a load that finds its text unchanged then allocates nothing.
bool StringEqualsAscii(ScriptingStringPtr string, const TempString& text)
{
    // The length counts UTF-16 units and text.size() counts bytes. They agree for ASCII, and other
    // text is turned away by the byte test below. A null string never matches, so a read replaces
    // it even when the stored text is empty.
    if (string == nullptr || static_cast<size_t>(string->length) != text.size())
        return false;
    const char16_t* units = string->Chars();
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // A zero byte is refused because the managed string made from this text would end there,
        // so the two would differ.
        if (byte == 0 || byte >= 0x80 || units[i] != byte)
            return false;
    }
    return true;
}

class WriteRunner : public CommandRunner<WriteRunner>
{
public:
    WriteRunner(BinaryWriteTransfer& transfer) : m_Transfer(transfer) {}

    void OnField(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        const ScriptFieldDescriptor& d = command.descriptor;
        // Plain fields take the fixed-size path: the descriptor already holds size and alignment,
        // so no switch on the kind is needed.
        if (d.plainSize != 0)
        {
            WritePlain(m_Transfer.GetCachedWriter(), FieldAddress(owner, d.offset), d.plainSize);
            if (d.alignAfter)
                m_Transfer.Align();
            return;
        }
        WriteValue(command.kind, FieldAddress(owner, d.offset));
    }
    void OnArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner)
    {
        WriteArray(d, PeekArray(owner, d));
    }
    void OnClassArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                      const SerializationCommand* sub)
    {
        WriteClassArray(d, PeekArray(owner, d), sub);
    }
    void OnNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner, const SerializationCommand* sub)
    {
        WriteNested(d, owner, sub);
    }
    void OnBeforeWrite(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        // Runs at the command's place in the list, so fields written after it carry what the
        // script changed in the callback.
        CallCallback(command, owner);
    }
    void OnAfterRead(const SerializationCommand&, ScriptingFieldOwner) {}

private:
    // One value at `address` (a field or an array element).
    void WriteValue(Kind kind, char* address)
    {
        switch (kind)
        {
        case Kind::kMatrix4x4:
            WriteMatrix(m_Transfer, reinterpret_cast<const float*>(address));
            return;
        case Kind::kString:
            WriteString(m_Transfer, *reinterpret_cast<ScriptingStringPtr*>(address));
            return;
        case Kind::kReference:
        {
            IDReference reference;
            reference.instanceID =
                ScriptingObjectGetReferencedInstanceID(*reinterpret_cast<ScriptingObjectPtr*>(address));
            m_Transfer.TransferReference(reference);
            return;
        }
        default:
            if (WithEngineValueType(kind, [&](auto* native)
                                    { WriteNative<std::remove_pointer_t<decltype(native)>>(address); }))
                return;
            m_Transfer.WriteDirect(address, static_cast<size_t>(ScriptFieldKindPlainSize(kind)));
            if (IsShortKind(kind))
                m_Transfer.Align();
            return;
        }
    }

    // A null field writes the class's default value and stays null.
    template <class Native> void WriteNative(char* address)
    {
        Native native;
        // The transfer runs on a native copy, so writing cannot change the object the script
        // holds.
        ManagedToNative(*reinterpret_cast<ScriptingObjectPtr*>(address), native);
        native.Transfer(m_Transfer);
    }

    void WriteCount(int count)
    {
        // A null array, counted as -1, is stored as 0. A read therefore cannot tell it from an
        // empty one.
        int32_t stored = count < 0 ? 0 : count;
        m_Transfer.TransferBasicData(stored);
    }

    void WriteArray(const ScriptFieldDescriptor& d, ArrayView view)
    {
        const int count = view.count < 0 ? 0 : view.count;
        WriteCount(count);
        const Kind kind = d.elementKind;
        if (IsPlainKind(kind))
        {
            // The block write relies on elements lying without gaps, each as wide as its plain
            // size: 10 floats are one write of 40 bytes. The count test keeps element 0 of an
            // empty or null array from being addressed.
            if (count > 0)
                m_Transfer.WriteDirect(ElementAddress(view.array, 0, d),
                                       static_cast<size_t>(count) *
                                           static_cast<size_t>(ScriptFieldKindPlainSize(kind)));
            // Alignment is made even for a count of 0, and twice for bool and byte arrays, in step
            // with the type tree and ReadArray.
            if (IsShortKind(kind))
                m_Transfer.Align();
            if (kind == Kind::kBool || kind == Kind::kUInt8)
                m_Transfer.Align();
            return;
        }
        for (int i = 0; i < count; ++i)
            WriteValue(kind, static_cast<char*>(ElementAddress(view.array, i, d)));
    }

    void WriteClassArray(const ScriptFieldDescriptor& d, ArrayView view, const SerializationCommand* sub)
    {
        const int count = view.count < 0 ? 0 : view.count;
        WriteCount(count);
        for (int i = 0; i < count; ++i)
        {
            if (d.elementIsValueType)
            {
                // The true marks data without an object header, which makes FieldAddress take 16
                // off each field offset.
                Run(sub, sub + d.subCommandCount, {ElementAddress(view.array, i, d), true});
                continue;
            }
            ScriptingObjectPtr element = ScriptingArrayGetElement(view.array, i);
            // A null element is written as a default instance, which the array does not receive.
            if (element == nullptr)
                element = NewConstructedScriptingObject(d.elementClass);
            Run(sub, sub + d.subCommandCount, {element, false});
        }
    }

    void WriteNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                     const SerializationCommand* sub)
    {
        if (d.isValueType)
        {
            Run(sub, sub + d.subCommandCount, {FieldAddress(owner, d.offset), true});
            return;
        }
        // A copy of the slot, not a reference to it, so the default instance made below never
        // reaches the script's field.
        ScriptingObjectPtr object = ObjectSlot(owner, d);
        // The stored layout is fixed by the class, so a null object still needs all its fields in
        // the stream; leaving them out would shift whatever follows when it is read.
        if (object == nullptr)
            object = NewConstructedScriptingObject(d.klass);
        Run(sub, sub + d.subCommandCount, {object, false});
    }

    BinaryWriteTransfer& m_Transfer;
};

// Binary read
// ---------------------------------------------------------------------------------------------------------

class ReadRunner : public CommandRunner<ReadRunner>
{
public:
    ReadRunner(BinaryReadTransfer& transfer, ReportContext report) : m_Transfer(transfer), m_Report(report) {}

    void OnField(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        const ScriptFieldDescriptor& d = command.descriptor;
        // Bool is kept out of the raw copy because a stored byte such as 5 must become 1;
        // ReadValue does this and makes the alignment itself.
        if (d.plainSize != 0 && command.kind != Kind::kBool)
        {
            ReadPlain(m_Transfer.GetCachedReader(), FieldAddress(owner, d.offset), d.plainSize);
            if (d.alignAfter)
                m_Transfer.Align();
            return;
        }
        ReadValue(command.kind, FieldAddress(owner, d.offset), d.klass, d.name);
    }
    void OnArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner) { ReadArray(d, owner); }
    void OnClassArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                      const SerializationCommand* sub)
    {
        ReadClassArray(d, owner, sub);
    }
    void OnNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner, const SerializationCommand* sub)
    {
        ReadNested(d, owner, sub);
    }
    void OnBeforeWrite(const SerializationCommand&, ScriptingFieldOwner) {}
    void OnAfterRead(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        // The fields of the commands before this one are filled by now, so the script can derive
        // other state from them.
        CallCallback(command, owner);
    }

private:
    // One value into `address`; `klass` is the declared class of a field or element.
    void ReadValue(Kind kind, char* address, ScriptingClassPtr klass, const char* name)
    {
        switch (kind)
        {
        case Kind::kBool:
            // Managed bools are one byte holding 0 or 1; any other stored byte is true.
            *reinterpret_cast<uint8_t*>(address) = m_Transfer.GetCachedReader().ReadByte() != 0 ? 1 : 0;
            m_Transfer.Align();
            return;
        case Kind::kMatrix4x4:
        {
            float* columnMajor = reinterpret_cast<float*>(address);
            // The order must match WriteMatrix: the second stored float goes to index 4, which is
            // row 0 of column 1.
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    m_Transfer.ReadDirect(&columnMajor[row + column * 4], sizeof(float));
            return;
        }
        case Kind::kString:
            ReadString(*reinterpret_cast<ScriptingStringPtr*>(address));
            return;
        case Kind::kReference:
        {
            IDReference reference;
            // The reference is consumed before its object is tested, so a rejected one becomes
            // null and the reader still stands at the next value.
            m_Transfer.TransferReference(reference);
            *reinterpret_cast<ScriptingObjectPtr*>(address) = CheckedWrapperForInstanceID(
                reference.instanceID, m_Transfer.GetFlags(), klass, name, m_Report);
            return;
        }
        default:
            if (WithEngineValueType(kind, [&](auto* native)
                                    { ReadNative<std::remove_pointer_t<decltype(native)>>(address, klass); }))
            {
                // The call must follow the copy, because it runs on the managed style that now
                // holds the values just read.
                if (kind == Kind::kGUIStyle)
                    InvokeGUIStyleAfterDeserialize(*reinterpret_cast<ScriptingObjectPtr*>(address));
                return;
            }
            m_Transfer.ReadDirect(address, static_cast<size_t>(ScriptFieldKindPlainSize(kind)));
            if (IsShortKind(kind))
                m_Transfer.Align();
            return;
        }
    }

    // Never null afterwards.
    void ReadString(ScriptingStringPtr& target)
    {
        m_Text.clear();
        m_Transfer.TransferString(m_Text);
        m_Transfer.Align();
        if (StringEqualsAscii(target, m_Text))
            return;
        // The text ends at the first NUL; ill-formed sequences become U+FFFD.
        target = ScriptingStringNew(m_Text.c_str());
    }

    template <class Native> void ReadNative(char* address, ScriptingClassPtr klass)
    {
        // The value is read into a temporary and then copied into the managed object the field
        // already has, so other holders of that object see the new value too. A null field gets a
        // new object.
        Native native;
        native.Transfer(m_Transfer);
        NativeToManaged(native, klass, *reinterpret_cast<ScriptingObjectPtr*>(address));
    }

    // The stored array is reused when its count equals the stored count, else replaced by a new one.
    static ScriptingArrayPtr ArrayForCount(const ScriptFieldDescriptor& d,
                                           ArrayOrListFieldAccessor::Contents current, int count)
    {
        // A null array counts as -1 and so never matches. Three elements in the field and a stored
        // count of 3 keep the array and its elements; a stored count of 4 gives a new array, and
        // the old elements are not carried over.
        if (current.array != nullptr && current.count == count)
            return current.array;
        return ScriptingArrayNew(d.elementClass, d.elementSize, count);
    }

    void ReadArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner)
    {
        const Kind kind = d.elementKind;
        int32_t count = 0;
        const void* imageData = nullptr;
        if (m_Transfer.GetCachedReader().HasPendingResourceImage())
        {
            // The array's data can lie in a resource image instead of the stream. The call is made
            // whatever the kind, because it also consumes the placeholder; the element size of 1
            // is a filler for kinds that then read nothing.
            imageData = m_Transfer.ReadResourceImageArray(
                count, IsPlainKind(kind) ? static_cast<size_t>(ScriptFieldKindPlainSize(kind)) : 1);
            // Only plain values are ever placed in a resource image.
            if (!IsPlainKind(kind))
                count = 0;
        }
        else
            m_Transfer.ReadArrayCount(count, MinStoredSize(kind));

        ArrayOrListFieldAccessor accessor(owner, d.field);
        // Without an owner the field counts as null. An array is still made and filled so that the
        // stream moves on, but it is not stored.
        ScriptingArrayPtr array = ArrayForCount(
            d, owner.data != nullptr ? accessor.Get() : ArrayOrListFieldAccessor::Contents{nullptr, -1},
            count);
        if (IsPlainKind(kind))
        {
            const size_t bytes =
                static_cast<size_t>(count) * static_cast<size_t>(ScriptFieldKindPlainSize(kind));
            if (count > 0 && array != nullptr)
            {
                char* target = static_cast<char*>(ElementAddress(array, 0, d));
                if (imageData != nullptr)
                    std::memcpy(target, imageData, bytes);
                else
                    m_Transfer.ReadDirect(target, bytes);
                // The block copy bypasses ReadValue, so bools are brought to 0 or 1 here.
                if (kind == Kind::kBool)
                    for (size_t i = 0; i < bytes; ++i)
                        target[i] = target[i] != 0 ? 1 : 0;
            }
            if (IsShortKind(kind))
                m_Transfer.Align();
            if (kind == Kind::kBool || kind == Kind::kUInt8)
                m_Transfer.Align();
        }
        else if (array != nullptr)
        {
            for (int i = 0; i < count; ++i)
                ReadValue(kind, static_cast<char*>(ElementAddress(array, i, d)), d.elementClass, d.name);
        }
        if (owner.data != nullptr && array != nullptr)
            accessor.Set(array, count);
    }

    void ReadClassArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                        const SerializationCommand* sub)
    {
        int32_t count = 0;
        if (m_Transfer.GetCachedReader().HasPendingResourceImage())
        {
            // Class elements never live in a resource image: the placeholder is consumed and nothing read.
            m_Transfer.ReadResourceImageArray(count, 1);
            return;
        }
        // A class element takes at least one stored byte.
        m_Transfer.ReadArrayCount(count, 1);
        ArrayOrListFieldAccessor accessor(owner, d.field);
        ScriptingArrayPtr array = ArrayForCount(
            d, owner.data != nullptr ? accessor.Get() : ArrayOrListFieldAccessor::Contents{nullptr, -1},
            count);
        if (array == nullptr)
            return;
        for (int i = 0; i < count; ++i)
        {
            if (d.elementIsValueType)
            {
                Run(sub, sub + d.subCommandCount, {ElementAddress(array, i, d), true});
                continue;
            }
            // An element left from a reused array is filled in place, which keeps its identity and
            // the values of fields that are not stored. Missing ones are created and, unlike in
            // the write pass, put into the array.
            ScriptingObjectPtr element = ScriptingArrayGetElement(array, i);
            if (element == nullptr)
            {
                element = NewConstructedScriptingObject(d.elementClass);
                ScriptingArraySetElement(array, i, element);
            }
            Run(sub, sub + d.subCommandCount, {element, false});
        }
        if (owner.data != nullptr)
            accessor.Set(array, count);
    }

    void ReadNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                    const SerializationCommand* sub)
    {
        if (owner.data == nullptr)
            return;
        if (d.isValueType)
        {
            Run(sub, sub + d.subCommandCount, {FieldAddress(owner, d.offset), true});
            return;
        }
        // Creates the object when the field is null and stores it in the instance, unlike
        // WriteNested, whose default instance is dropped.
        ScriptingObjectPtr object = GetOrCreateFieldObject(d.field, owner, true).object;
        Run(sub, sub + d.subCommandCount, {object, false});
    }

    BinaryReadTransfer& m_Transfer;
    ReportContext m_Report;
    TempString m_Text; // reused by every string of the pass
};

// Reference remapping
// ---------------------------------------------------------------------------------------------------------

struct ScopedMetaFlags
{
    // Puts a field's flags on the functor for as long as the guard lives, so the values inside the
    // field see them as well. A field with no flags pushes nothing.
    ScopedMetaFlags(RemapPPtrTransfer& transfer, uint32_t flags) : transfer(transfer), pushed(flags != 0)
    {
        if (pushed)
            transfer.PushMetaFlag(static_cast<TransferMetaFlags>(flags));
    }
    ~ScopedMetaFlags()
    {
        if (pushed)
            transfer.PopMetaFlag();
    }
    RemapPPtrTransfer& transfer;
    // Remembers whether the constructor pushed, so the destructor never pops the flags of an outer
    // field.
    bool pushed;
};

// Works in two modes, fixed when it is built. Without write-back it hands each ID to the functor
// and drops the answer; with write-back it also stores the answer and creates missing objects and
// arrays on the way.
class RemapRunner : public CommandRunner<RemapRunner>
{
public:
    RemapRunner(RemapPPtrTransfer& transfer, ReportContext report)
        : m_Transfer(transfer), m_Report(report), m_WriteBack(transfer.IsWriteBack())
    {
    }

    void OnField(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        const ScriptFieldDescriptor& d = command.descriptor;
        if (owner.data == nullptr)
            return;
        ScopedMetaFlags flags(m_Transfer, d.metaFlags);
        RemapValue(command.kind, FieldAddress(owner, d.offset), d.klass, d.name);
    }
    void OnArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner) { RemapArray(d, owner); }
    void OnClassArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                      const SerializationCommand* sub)
    {
        RemapClassArray(d, owner, sub);
    }
    void OnNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner, const SerializationCommand* sub)
    {
        RemapNested(d, owner, sub);
    }
    void OnBeforeWrite(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        // Runs in both modes, so the IDs are read from the fields as the script's callback leaves
        // them.
        CallCallback(command, owner);
    }
    // Only a pass that writes references back reports a finished read.
    void OnAfterRead(const SerializationCommand& command, ScriptingFieldOwner owner)
    {
        if (m_WriteBack)
            CallCallback(command, owner);
    }

private:
    int32_t Remap(int32_t instanceID) { return m_Transfer.GenerateInstanceID(instanceID); }

    void RemapValue(Kind kind, char* address, ScriptingClassPtr klass, const char* name)
    {
        // Binding the reference reads nothing. The slot is used only for references and GUIStyles,
        // whose fields hold an object pointer; other kinds return with nothing touched.
        ScriptingObjectPtr& slot = *reinterpret_cast<ScriptingObjectPtr*>(address);
        if (kind == Kind::kReference)
        {
            const int32_t result = Remap(ScriptingObjectGetReferencedInstanceID(slot));
            if (m_WriteBack)
                slot = CheckedWrapperForInstanceID(result, m_Transfer.GetFlags(), klass, name, m_Report);
            return;
        }
        if (kind != Kind::kGUIStyle)
            return;
        // A GUIStyle is one field but holds several references: the background of each state and
        // the font. They are remapped in a native copy, and a null style is treated as a default
        // one.
        GUIStyle style;
        ManagedToNative(slot, style);
        for (GUIStyleState& state : style.m_States)
        {
            const int32_t result = Remap(state.background.instanceID);
            if (m_WriteBack)
                state.background.instanceID = result;
        }
        const int32_t font = Remap(style.m_Font.instanceID);
        if (!m_WriteBack)
            return;
        style.m_Font.instanceID = font;
        // The whole copy goes back, creating the managed style when the field was null, and the
        // callback then runs on the updated object.
        InvokeGUIStyleAfterDeserialize(NativeToManaged(style, klass, slot));
    }

    void RemapArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner)
    {
        if (owner.data == nullptr)
            return;
        ArrayView view = PeekArray(owner, d);
        if (view.array != nullptr)
        {
            // The guard sits inside this block so that the flags are gone before the array is
            // stored back.
            ScopedMetaFlags flags(m_Transfer, d.metaFlags);
            for (int i = 0; i < view.count; ++i)
                RemapValue(d.elementKind, static_cast<char*>(ElementAddress(view.array, i, d)),
                           d.elementClass, d.name);
        }
        if (m_WriteBack)
            StoreArrayBack(owner, d);
    }

    void RemapClassArray(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                         const SerializationCommand* sub)
    {
        if (owner.data == nullptr)
            return;
        ArrayView view = PeekArray(owner, d);
        {
            ScopedMetaFlags flags(m_Transfer, d.metaFlags);
            // A null array has the count -1, so the loop does not run and the array pointer is not
            // touched.
            for (int i = 0; i < view.count; ++i)
            {
                if (d.elementIsValueType)
                {
                    Run(sub, sub + d.subCommandCount, {ElementAddress(view.array, i, d), true});
                    continue;
                }
                ScriptingObjectPtr element = ScriptingArrayGetElement(view.array, i);
                if (element == nullptr)
                {
                    // A new default element holds no stored references; only write-back keeps it.
                    if (!m_WriteBack)
                        continue;
                    element = NewConstructedScriptingObject(d.elementClass);
                    ScriptingArraySetElement(view.array, i, element);
                }
                Run(sub, sub + d.subCommandCount, {element, false});
            }
        }
        if (m_WriteBack)
            StoreArrayBack(owner, d);
    }

    void RemapNested(const ScriptFieldDescriptor& d, ScriptingFieldOwner owner,
                     const SerializationCommand* sub)
    {
        if (owner.data == nullptr)
            return;
        ScopedMetaFlags flags(m_Transfer, d.metaFlags);
        if (d.isValueType)
        {
            Run(sub, sub + d.subCommandCount, {FieldAddress(owner, d.offset), true});
            return;
        }
        ScriptingObjectPtr object = ObjectSlot(owner, d);
        if (object == nullptr)
        {
            // A report-only pass must leave the field null, and an object that does not exist has
            // no IDs to report.
            if (!m_WriteBack)
                return;
            object = GetOrCreateFieldObject(d.field, owner, true).object;
        }
        Run(sub, sub + d.subCommandCount, {object, false});
    }

    // Under write-back the array is stored back into its field; a null array or list becomes an empty one.
    static void StoreArrayBack(ScriptingFieldOwner owner, const ScriptFieldDescriptor& d)
    {
        ArrayOrListFieldAccessor accessor(owner, d.field);
        ArrayOrListFieldAccessor::Contents contents = accessor.Get();
        // A field that holds an array gets the same contents stored again; a null one gets an
        // array of length 0.
        if (contents.array == nullptr)
            contents = {ScriptingArrayNew(d.elementClass, d.elementSize, 0), 0};
        accessor.Set(contents.array, contents.count);
    }

    RemapPPtrTransfer& m_Transfer;
    ReportContext m_Report;
    bool m_WriteBack;
};

template <class Runner>
void RunList(ScriptMethodCache* cache, ScriptingClassPtr scriptClass, uint16_t key, Runner& runner,
             ScriptingFieldOwner owner)
{
    // Holds the commands when they are built for this call alone. It must live until Run returns,
    // since list may point to it.
    SerializationCommandList temporary;
    const SerializationCommandList* list = AcquireSerializationCommands(cache, scriptClass, key, temporary);
    const SerializationCommand* begin = list->commands.data();
    runner.Run(begin, begin + list->commands.size(), owner);
}
} // namespace

// The one overload that accepts a null instance: the tree is then built from the class alone and
// its nodes carry no field addresses.
void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, TypeTreeBuildTransfer& transfer)
{
    if (scriptClass == nullptr)
        return;
    TypeTreeRunner runner(transfer);
    RunList(cache, scriptClass, kSerializationKeyTypeTree, runner, ScriptingFieldOwner{instance, false});
}

void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, BinaryWriteTransfer& transfer)
{
    // A null instance writes no bytes and the read overload consumes none for it, so both sides
    // must agree on whether there is an instance.
    if (scriptClass == nullptr || instance == nullptr)
        return;
    WriteRunner runner(transfer);
    RunList(cache, scriptClass, kSerializationKeyWrite, runner, ScriptingFieldOwner{instance, false});
}

void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, BinaryReadTransfer& transfer)
{
    if (scriptClass == nullptr || instance == nullptr)
        return;
    ReadRunner runner(transfer, {scriptClass});
    RunList(cache, scriptClass, kSerializationKeyRead, runner, ScriptingFieldOwner{instance, false});
}

void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, RemapPPtrTransfer& transfer)
{
    if (scriptClass == nullptr || instance == nullptr)
        return;
    RemapRunner runner(transfer, {scriptClass});
    // The false marks an object with its header, so field offsets apply unchanged. The key selects
    // the list limited to fields that can hold references.
    RunList(cache, scriptClass, kSerializationKeyRemap, runner, ScriptingFieldOwner{instance, false});
}
