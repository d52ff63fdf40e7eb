/*
 * Puts a layer of free functions between the engine and the managed runtime: strings, arrays,
 * objects, handles, classes, methods, fields, threads and liveness. Many of them answer null input
 * with a neutral value such as an empty string, 0 or null and otherwise forward to the vantor
 * namespace; a few skip the check and leave it to the caller. Script field serialization works on
 * raw memory instead: an owner and a field become an address in FieldAddress, and
 * ArrayOrListFieldAccessor uses it to treat arrays and lists alike.
 */
#include "Runtime/Scripting/ScriptingAPI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorLiveness.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/Utilities/UTF8.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

// The answer for a method that was not found. Test the method pointer, since the flag is 0 for
// found methods from Wrap as well.
const ScriptingMethod kNullScriptingMethod = {nullptr, 0};

namespace
{
// A null runtime method turns into the same value as kNullScriptingMethod, so lookups can wrap
// their result without a separate failure case.
inline ScriptingMethod Wrap(const vantor::Method* method)
{
    return ScriptingMethod{method, 0};
}

// Offset of a field inside its owner: bare value data lacks the 16-byte object header.
inline char* FieldAddress(ScriptingFieldOwner owner, ScriptingFieldPtr field)
{
    // Field offsets count from the start of the object, header included: offset 24 is byte 24 of a
    // boxed or reference object but byte 8 of bare value data.
    return static_cast<char*>(owner.data) + field->offset - (owner.isValueData ? 16 : 0);
}
} // namespace

// Strings
// ---------------------------------------------------------------------------------------------------------

std::string ScriptingStringToUtf8(ScriptingStringPtr string)
{
    // Besides null this catches the empty string, for which reading inEnd[-1] below would be out
    // of bounds.
    if (string == nullptr || string->length <= 0)
        return std::string();
    const uint16_t* in = reinterpret_cast<const uint16_t*>(string->Chars());
    const uint16_t* inEnd = in + string->length;
    // ASCII (most names and keys of internal calls) is one byte per unit: no worst-case buffer, and a short
    // text stays inside the string object.
    if (std::all_of(in, inEnd, [](uint16_t unit) { return unit < 0x80; }))
        return std::string(in, inEnd);
    // The step keeps a high surrogate that ends the text as it is: cut it off and replace it below.
    const bool trailingHigh = inEnd[-1] >= 0xD800 && inEnd[-1] <= 0xDBFF;
    // The unit is hidden from the encoder but still counted in string->length, so the buffer keeps
    // three bytes for its replacement.
    if (trailingHigh)
        --inEnd;
    // Three bytes per unit cover every case (a pair of units makes four).
    std::string result(static_cast<size_t>(string->length) * 3, '\0');
    uint8_t* start = reinterpret_cast<uint8_t*>(result.data());
    uint8_t* out = start;
    uint8_t* outEnd = start + result.size();
    // Strict steps stop at each unpaired surrogate, which is written as U+FFFD.
    auto writeReplacement = [&out]
    {
        *out++ = 0xEF; // U+FFFD
        *out++ = 0xBF;
        *out++ = 0xBD;
    };
    // The encoder advances in and out up to the bad unit; one replacement is written, that unit is
    // skipped and encoding resumes. The units 00E9 D800 0041 become C3 A9, EF BF BD and 41: six of
    // the nine bytes reserved.
    while (EncodeUTF16ToUTF8(in, inEnd, out, outEnd, false) == kUTFSourceIllegal)
    {
        writeReplacement();
        ++in;
    }
    if (trailingHigh)
        writeReplacement();
    // Cuts the worst-case buffer down to the bytes really written.
    result.resize(static_cast<size_t>(out - start));
    return result;
}

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return vantor::StringNew(utf8 != nullptr ? utf8 : "");
}

ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteLength)
{
    // For a null text the length is ignored and the result is the empty string, not null.
    return utf8 != nullptr ? vantor::StringNewWithLength(utf8, byteLength) : vantor::StringEmpty();
}

// Arrays
// ---------------------------------------------------------------------------------------------------------

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int /*elementSize*/, int length)
{
    // Length 0 is valid and gives an empty array. The element size argument is ignored; the
    // runtime is given just the class and the length.
    if (elementClass == nullptr || length < 0)
    {
        ErrorFormat("Cannot create a managed array of %d elements of class '%s'", length,
                    elementClass != nullptr ? elementClass->name : "(null)");
        return nullptr;
    }
    return vantor::ArrayNew(elementClass, length);
}

uint32_t ScriptingArrayGetLength(ScriptingArrayPtr array)
{
    return vantor::ArrayGetLength(array);
}

uint32_t ScriptingArrayGetLengthNoNullCheck(ScriptingArrayPtr array)
{
    // The caller must have ruled out null; ScriptingArrayGetLength is the variant that hands the
    // pointer to the runtime unread.
    return array->Length();
}

void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int index, int elementSize)
{
    return vantor::ArrayElementAddress(array, index, elementSize);
}

void* ScriptingArrayElementAddressChecked(ScriptingArrayPtr array, int index, int elementSize)
{
    // Null for a missing array or an index outside 0 to length - 1. The negative test comes first,
    // so the cast to unsigned only sees values it keeps unchanged.
    if (array == nullptr || index < 0 || static_cast<uint32_t>(index) >= array->Length())
        return nullptr;
    return vantor::ArrayElementAddress(array, index, elementSize);
}

void ScriptingArraySetElement(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
{
    vantor::ArraySetReference(array, index, value);
}

ScriptingObjectPtr ScriptingArrayGetElement(ScriptingArrayPtr array, int index)
{
    return vantor::ArrayGetReference(array, index);
}

ScriptingObjectPtr* ScriptingArrayGetElementAddress(ScriptingArrayPtr array, int index)
{
    // Steps by the size of a reference, so it fits only arrays of references. Neither the array
    // nor the index is checked here.
    return reinterpret_cast<ScriptingObjectPtr*>(array->Data()) + index;
}

ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank)
{
    // Only one-dimensional array classes are available; another rank gives null.
    if (elementClass == nullptr || rank != 1)
        return nullptr;
    return vantor::GetArrayClass(elementClass);
}

// Objects, wrappers and handles
// ---------------------------------------------------------------------------------------------------------

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    return vantor::ObjectNew(klass);
}

void ScriptingObjectConstruct(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    vantor::ObjectConstruct(object, exception);
}

void ScriptingObjectConstructAndLog(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    // A constructor's exception ends here: it is logged and not passed on, and the caller keeps
    // the object in whatever state the constructor left it.
    ScriptingExceptionPtr exception = nullptr;
    vantor::ObjectConstruct(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, "");
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return vantor::GetClass(object);
}

ScriptingMethod ScriptingObjectResolveVirtualMethod(ScriptingObjectPtr object, ScriptingMethod method)
{
    // With nothing to resolve the method comes back unchanged. Otherwise the override for the
    // object's class replaces it and the flag is carried over.
    if (object == nullptr || method.method == nullptr)
        return method;
    return ScriptingMethod{vantor::ResolveVirtualMethod(object, method.method), method.flag};
}

void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr wrapper)
{
    // The cast is unchecked: the wrapper must be of an engine object class, whose layout holds
    // this pointer. The same goes for the instance ID functions below.
    return wrapper != nullptr ? static_cast<vantor::EngineObjectLayout*>(wrapper)->cachedPtr : nullptr;
}

void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, void* pointer)
{
    if (wrapper != nullptr)
        static_cast<vantor::EngineObjectLayout*>(wrapper)->cachedPtr = pointer;
}

int ScriptingObjectGetInstanceID(ScriptingObjectPtr wrapper)
{
    // 0 stands for no wrapper as well as for a wrapper without an ID;
    // CreateScriptableObjectForManagedInstance reads it as having no native side yet.
    return wrapper != nullptr ? static_cast<vantor::EngineObjectLayout*>(wrapper)->instanceID : 0;
}

int ScriptingObjectGetReferencedInstanceID(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return 0;
    const auto* layout = static_cast<const vantor::EngineObjectLayout*>(wrapper);
    // A wrapper stamped in an earlier registry generation refers to nothing now and gives 0,
    // although ScriptingObjectGetInstanceID still returns its stored number.
    return Object::IsEarlierRegistryGeneration(layout->registryGeneration) ? 0 : layout->instanceID;
}

void ScriptingObjectSetInstanceID(ScriptingObjectPtr wrapper, int instanceID)
{
    if (wrapper != nullptr)
        static_cast<vantor::EngineObjectLayout*>(wrapper)->instanceID = instanceID;
}

namespace
{
// View of a managed object whose first field after the header is a native pointer. With a 16-byte
// header and an 8-byte pointer the instance must have at least 24 bytes.
struct TrackedRecordLayout : vantor::Object
{
    void* record;
};
} // namespace

void* ScriptingObjectGetTrackedRecord(ScriptingObjectPtr wrapper)
{
    // The size test keeps the read inside the instance. It can't tell what the field means, so the
    // caller must pass a class that keeps its record first.
    if (wrapper == nullptr ||
        ScriptingClassGetInstanceSize(ScriptingObjectGetClass(wrapper)) < sizeof(TrackedRecordLayout))
        return nullptr;
    return static_cast<TrackedRecordLayout*>(wrapper)->record;
}

bool ScriptingObjectSetTrackedRecord(ScriptingObjectPtr wrapper, void* record)
{
    // Returns false when the record was not stored, so the caller knows that the wrapper doesn't
    // refer to it.
    if (wrapper == nullptr ||
        ScriptingClassGetInstanceSize(ScriptingObjectGetClass(wrapper)) < sizeof(TrackedRecordLayout))
        return false;
    static_cast<TrackedRecordLayout*>(wrapper)->record = record;
    return true;
}

uint64_t ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    // A strong handle keeps the object alive until ScriptingGCHandleFree. 0 means no handle was
    // made.
    return object != nullptr ? vantor::HandleNew(object, vantor::kHandleStrong) : 0;
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(uint64_t handle)
{
    return vantor::HandleGetTarget(handle);
}

void ScriptingGCHandleFree(uint64_t handle)
{
    vantor::HandleFree(handle);
}

// Classes and types
// ---------------------------------------------------------------------------------------------------------

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->name : "";
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    // Never null, so callers may look at the first character straight away, as the warning for
    // instances made with new does.
    return klass != nullptr && klass->nameSpace != nullptr ? klass->nameSpace : "";
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->parent : nullptr;
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return klass != nullptr && other != nullptr && vantor::ClassIsSubclassOf(klass, other);
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return klass != nullptr && vantor::ClassIsValueType(klass);
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass != nullptr && vantor::ClassIsEnum(klass);
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return klass != nullptr && vantor::ClassIsAbstract(klass);
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return klass != nullptr && vantor::ClassIsInterface(klass);
}

bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    return klass != nullptr && vantor::ClassIsGeneric(klass);
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->typeFlags : 0;
}

uint32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->instanceSize : 0;
}

int ScriptingClassGetValueSize(ScriptingClassPtr klass)
{
    // Null gives -1 here, while ScriptingArrayClassGetElementSize gives 0.
    return klass != nullptr ? vantor::ClassGetValueSize(klass) : -1;
}

int ScriptingArrayClassGetElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass != nullptr ? vantor::ArrayClassGetElementSize(arrayClass) : 0;
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    // Points into the class itself, so it lives as long as the class and must not be freed.
    return klass != nullptr ? &klass->byValue : nullptr;
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return type != nullptr ? type->klass : nullptr;
}

ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    return klass != nullptr ? vantor::ClassGetSystemType(klass) : nullptr;
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return vantor::ClassFromSystemType(systemType);
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->image : nullptr;
}

ScriptingImagePtr ScriptingGetCoreLibraryImage()
{
    return vantor::GetCoreLibraryImage();
}

const char* ScriptingImageGetAssemblyName(ScriptingImagePtr image)
{
    return image != nullptr ? image->assemblyName : "";
}

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    // A null namespace is searched as the empty one, meaning a class declared outside any
    // namespace. The image and name are passed on as they are.
    return vantor::ClassFromName(image, nameSpace != nullptr ? nameSpace : "", name);
}

ScriptingImagePtr ScriptingFindAssemblyImage(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    // Tried from exact to loose: for "Game" first an image of that name, then an image whose
    // assembly name is Game, then Game.dll and at last Game.exe. The first hit wins.
    if (ScriptingImagePtr image = vantor::FindImage(name))
        return image;
    for (uint32_t i = 0, n = vantor::GetImageCount(); i < n; ++i)
    {
        ScriptingImagePtr image = vantor::GetImage(i);
        if (std::strcmp(image->assemblyName, name) == 0)
            return image;
    }
    for (const char* extension : {".dll", ".exe"})
        if (ScriptingImagePtr image = vantor::FindImage((std::string(name) + extension).c_str()))
            return image;
    return nullptr;
}

int ScriptingTypeGetElementType(ScriptingTypePtr type)
{
    return type != nullptr ? vantor::TypeGetElementType(type) : 0;
}

ScriptingClassPtr ScriptingTypeGetArrayElementClass(ScriptingTypePtr arrayType)
{
    // For an array type the class describes the array and its elementClass the elements; a class
    // that has none gives null.
    return arrayType != nullptr && arrayType->klass != nullptr ? arrayType->klass->elementClass : nullptr;
}

char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    char name[512] = "";
    if (type != nullptr)
        vantor::ClassGetFullName(type->klass, name, sizeof(name));
    // The caller owns the copy and must release it with ScriptingFree. A null type gives an empty
    // string that has to be released too.
    return strdup(name);
}

void ScriptingFree(void* block)
{
    // Pairs with strdup in ScriptingTypeGetName: both use the C heap, so blocks from the engine's
    // own allocators must not come here.
    std::free(block);
}

ScriptingTypePtr ScriptingEnumGetUnderlyingType(ScriptingClassPtr klass)
{
    return klass != nullptr ? vantor::EnumGetUnderlyingType(klass) : nullptr;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return klass != nullptr && attribute != nullptr && vantor::ClassHasAttribute(klass, attribute);
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return field != nullptr && attribute != nullptr && vantor::FieldHasAttribute(field, attribute);
}

bool ScriptingMethodHasAttribute(ScriptingMethod method, ScriptingClassPtr attribute)
{
    return method.method != nullptr && attribute != nullptr &&
           vantor::MethodHasAttribute(method.method, attribute);
}

// Methods and fields
// ---------------------------------------------------------------------------------------------------------

void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& out)
{
    if (klass == nullptr)
        return;
    // Appends without clearing out, so a caller can gather the methods of several classes in one
    // vector.
    for (uint32_t i = 0; i < klass->methodCount; ++i)
        out.push_back(Wrap(klass->methods[i]));
}

ScriptingMethod ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount,
                                    uint32_t flags)
{
    if (klass == nullptr || name == nullptr)
        return kNullScriptingMethod;
    return Wrap(vantor::FindMethod(klass, name, parameterCount, flags));
}

ScriptingMethod ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount)
{
    return ScriptingFindMethod(klass, name, parameterCount, 0);
}

const char* ScriptingMethodGetName(ScriptingMethod method)
{
    return method.method != nullptr ? method.method->name : "";
}

int ScriptingMethodGetParamCount(ScriptingMethod method)
{
    // 0 also stands for a null method, so check the method first where that differs from having no
    // parameters.
    return method.method != nullptr ? method.method->parameterCount : 0;
}

bool ScriptingMethodIsInstance(ScriptingMethod method)
{
    // False for a null method as well, so false alone does not prove that a method is static.
    return method.method != nullptr && !vantor::MethodIsStatic(method.method);
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethod method)
{
    return method.method != nullptr ? method.method->returnType : nullptr;
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethod method)
{
    return method.method != nullptr ? method.method->klass : nullptr;
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethod method, int index)
{
    // Negative indices are refused before the cast, which would turn -1 into 4294967295. The upper
    // limit is left to the runtime call.
    if (method.method == nullptr || index < 0)
        return nullptr;
    return vantor::MethodGetParameterType(method.method, static_cast<uint32_t>(index));
}

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethod method, ScriptingObjectPtr target, void** arguments,
                                         ScriptingExceptionPtr* exception)
{
    if (method.method == nullptr)
    {
        // Clears the caller's variable so that a test after the call doesn't find an exception
        // from an earlier one. The null result alone doesn't tell a missing method from one that
        // returned null.
        if (exception != nullptr)
            *exception = nullptr;
        return nullptr;
    }
    return vantor::RuntimeInvoke(method.method, target, arguments, exception);
}

ScriptingObjectPtr ScriptingMethodInvokeNoArgs(ScriptingMethod method, ScriptingObjectPtr target,
                                               ScriptingExceptionPtr* exception)
{
    return ScriptingMethodInvoke(method, target, nullptr, exception);
}

void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    if (klass == nullptr)
        return;
    // The pointers lead into the class's own field table: they are not owned by the caller. As
    // with methods, out is not cleared.
    for (uint32_t i = 0; i < klass->fieldCount; ++i)
        out.push_back(&klass->fields[i]);
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && name != nullptr ? vantor::FindField(klass, name) : nullptr;
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return field != nullptr ? field->name : "";
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return field != nullptr ? field->type : nullptr;
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return field != nullptr ? field->parent : nullptr;
}

int ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return field != nullptr ? field->offset : 0;
}

uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return field != nullptr ? field->flags : 0;
}

bool ScriptingFieldIsPublic(uint32_t fieldAttributes)
{
    return vantor::FieldIsPublic(fieldAttributes);
}

// Threads, domain and collection
// ---------------------------------------------------------------------------------------------------------

ScriptingDomainPtr ScriptingGetRootDomain()
{
    return vantor::GetRootDomain();
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr /*domain*/)
{
    // The runtime has one domain; the handle only tells "attached" apart from "failed".
    static thread_local char s_Token;
    // Only the address of the token matters: it is non-null and differs from thread to thread, and
    // nothing is stored in it.
    return vantor::ThreadAttach() ? &s_Token : nullptr;
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    // The null from a failed attach can be passed straight in. The handle is not handed to the
    // runtime, so call this on the thread that attached.
    if (thread != nullptr)
        vantor::ThreadDetach();
}

bool ScriptingThreadIsAttached()
{
    return vantor::ThreadIsAttached();
}

void ScriptingCollectGarbage()
{
    vantor::CollectGarbage();
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int maxCount,
                                               ScriptingLivenessReportCallback report, void* userData,
                                               ScriptingWorldCallback stopWorld,
                                               ScriptingWorldCallback startWorld)
{
    // The state is the runtime's own object under an opaque type, cast back in the calls below.
    // Begin comes first, then any passes from statics or roots, and End closes it.
    return reinterpret_cast<ScriptingLivenessState*>(
        vantor::LivenessBegin(filter, maxCount, report, userData, stopWorld, startWorld));
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    vantor::LivenessFromStatics(reinterpret_cast<vantor::LivenessState*>(state));
}

void ScriptingLivenessFromRoot(ScriptingLivenessState* state, ScriptingObjectPtr root)
{
    vantor::LivenessFromRoot(reinterpret_cast<vantor::LivenessState*>(state), root);
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    vantor::LivenessEnd(reinterpret_cast<vantor::LivenessState*>(state));
}

// Field access of script field serialization
// ---------------------------------------------------------------------------------------------------------

bool ScriptingClassIsListOfT(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // A list instance is named after its definition.
    return std::strcmp(klass->name, "List`1") == 0 && klass->image == vantor::GetCoreLibraryImage();
}

ScriptingFieldPtr ScriptingListGetItemsField(ScriptingClassPtr klass)
{
    // The items array is taken to be the second field of the core library's list class; the count
    // check keeps the index inside the field table.
    if (!ScriptingClassIsListOfT(klass) || klass->fieldCount < 2)
        return nullptr;
    return &klass->fields[1];
}

FieldObjectResult GetOrCreateFieldObject(ScriptingFieldPtr field, ScriptingFieldOwner owner, bool store)
{
    // The class is filled in even when no object can be reached, so the caller still learns the
    // declared type.
    FieldObjectResult result = {nullptr, field != nullptr ? field->type->klass : nullptr};
    if (field == nullptr || owner.data == nullptr)
        return result;
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(FieldAddress(owner, field));
    result.object = *slot;
    if (result.object == nullptr)
    {
        // The new object is constructed before it is stored. With store false the owner's field
        // stays null and the caller has to attach the object itself.
        result.object = ScriptingObjectNew(result.klass);
        ScriptingObjectConstructAndLog(result.object);
        if (store)
            *slot = result.object;
    }
    return result;
}

ArrayOrListFieldAccessor::ArrayOrListFieldAccessor(ScriptingFieldOwner owner, ScriptingFieldPtr field)
    : m_ElementField(field), m_Owner(owner), m_IsPlainArray(true), m_ElementClass(nullptr),
      m_ListField(nullptr), m_ListOwner{nullptr, false}, m_List(nullptr)
{
    if (field == nullptr)
        return;
    // Everything that isn't a one-dimensional array takes the list path. If it isn't a list
    // either, the items field comes back null, Get reports -1 and Set does nothing.
    if (field->type->elementType != vantor::kElementSZArray)
    {
        m_IsPlainArray = false;
        m_ListField = field;
        // Owner and field of the list itself are remembered because m_Owner and m_ElementField are
        // about to move one level down, to the list and its items.
        m_ListOwner = owner;
        m_ElementField = ScriptingListGetItemsField(field->type->klass);
        // Store is false so that merely reading a null list field leaves the owner unchanged; Set
        // attaches the new list.
        m_List = GetOrCreateFieldObject(field, owner, false).object;
        // The list is a full object with its header, even when the original owner was bare value
        // data.
        m_Owner = ScriptingFieldOwner{m_List, false};
    }
    if (m_ElementField != nullptr)
        m_ElementClass = ScriptingTypeGetArrayElementClass(m_ElementField->type);
}

ArrayOrListFieldAccessor::Contents ArrayOrListFieldAccessor::Get() const
{
    // -1 means there is no array at all, as opposed to 0 for an empty one.
    if (m_ElementField == nullptr || m_Owner.data == nullptr)
        return {nullptr, -1};
    ScriptingArrayPtr array = *reinterpret_cast<ScriptingArrayPtr*>(FieldAddress(m_Owner, m_ElementField));
    if (array == nullptr)
        return {nullptr, -1};
    if (m_IsPlainArray)
        return {array, static_cast<int>(array->Length())};
    // The list's 32-bit count follows its items reference.
    const int32_t count = *reinterpret_cast<const int32_t*>(FieldAddress(m_Owner, m_ElementField) + 8);
    // A list's array may be longer than its contents: three items in an array of four give the
    // count 3.
    return {array, count};
}

void ArrayOrListFieldAccessor::Set(ScriptingArrayPtr array, int count)
{
    if (m_ElementField == nullptr || m_Owner.data == nullptr)
        return;
    char* slot = FieldAddress(m_Owner, m_ElementField);
    *reinterpret_cast<ScriptingArrayPtr*>(slot) = array;
    // A plain array carries its own length, so count is ignored. A list also needs its count
    // written and its reference stored in the owner, which is what attaches a list the constructor
    // had to create.
    if (m_IsPlainArray)
        return;
    *reinterpret_cast<int32_t*>(slot + 8) = count;
    *reinterpret_cast<ScriptingObjectPtr*>(FieldAddress(m_ListOwner, m_ListField)) = m_List;
}

std::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    if (field == nullptr)
        return std::string();
    // A heap copy that must outlive the formatting below, hence freed only after snprintf has read
    // it.
    char* typeName = ScriptingTypeGetName(ScriptingEnumGetUnderlyingType(field->type->klass));
    char text[1024];
    // Text beyond 1023 characters is cut off and the result stays terminated.
    std::snprintf(text, sizeof(text), "Unsupported enum type '%s' used for field '%s' in class '%s'",
                  typeName, field->name, ScriptingClassGetName(field->parent));
    ScriptingFree(typeName);
    return text;
}
