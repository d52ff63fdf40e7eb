#pragma once

// The engine's only way to the script runtime: thin forwarders to Vantor. Every function that takes a
// managed object, class, method or field accepts null and answers the empty value (null, 0, false, "").
// Look-ups never log; callers decide whether a missing item is an error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

// Start-up and internal calls
// ---------------------------------------------------------------------------------------------------------

// Registers every internal call, then starts the runtime from `managedFolder` (which must hold a
// "global-metadata.dat" written from this program's registrations). False, with the reason in the log,
// when the runtime could not start. The numeric locale is "C" afterwards.
bool ScriptingRuntimeInitialize(const char* managedFolder, const char* configFolder, int argumentCount,
                                const char* const* arguments);
// Adds or replaces the entry for exactly this name ("Namespace.Class::Method(Parameters)").
void RegisterInternalCall(const char* name, const void* function);

// Strings
// ---------------------------------------------------------------------------------------------------------

// An unpaired surrogate becomes U+FFFD (the engine's decoder refuses an encoded surrogate).
std::string ScriptingStringToUtf8(ScriptingStringPtr string);
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteLength); // NULs kept

// Arrays
// ---------------------------------------------------------------------------------------------------------

// Zero-filled; the element size is ignored. A null class or a negative length is logged and gives null.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int elementSize, int length);
uint32_t ScriptingArrayGetLength(ScriptingArrayPtr array);
uint32_t ScriptingArrayGetLengthNoNullCheck(ScriptingArrayPtr array);
// No bounds test: the caller keeps the index below the length.
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int index, int elementSize);
// For indices read from data: null for a null array or an index outside [0, length).
void* ScriptingArrayElementAddressChecked(ScriptingArrayPtr array, int index, int elementSize);
void ScriptingArraySetElement(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);
ScriptingObjectPtr ScriptingArrayGetElement(ScriptingArrayPtr array, int index);
ScriptingObjectPtr* ScriptingArrayGetElementAddress(ScriptingArrayPtr array, int index);
// Only rank 1 exists in this runtime; other ranks give null.
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank);

// Objects, wrappers and handles
// ---------------------------------------------------------------------------------------------------------

// Zeroed instance, class initialiser run, no instance constructor. A class-initialiser exception is
// logged by the runtime and gives null.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// Runs ".ctor" without parameters; the exception (cleared first) goes to *exception.
void ScriptingObjectConstruct(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
void ScriptingObjectConstructAndLog(ScriptingObjectPtr object);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
ScriptingMethod ScriptingObjectResolveVirtualMethod(ScriptingObjectPtr object, ScriptingMethod method);
void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr wrapper);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, void* pointer);
int ScriptingObjectGetInstanceID(ScriptingObjectPtr wrapper);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr wrapper, int instanceID);
// The ID as a reference to pass on or store: 0 also for a wrapper linked in an earlier object registry,
// whose ID may name an unrelated object now.
int ScriptingObjectGetReferencedInstanceID(ScriptingObjectPtr wrapper);
// The native record held in the first field after the object header (managed faces of records that are
// not engine objects). Setting refuses instances too small to hold a pointer there (false).
void* ScriptingObjectGetTrackedRecord(ScriptingObjectPtr wrapper);
bool ScriptingObjectSetTrackedRecord(ScriptingObjectPtr wrapper, void* record);
// Strong: the object stays alive (and in place) until freed. 0 for null.
uint64_t ScriptingGCHandleNew(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(uint64_t handle);
void ScriptingGCHandleFree(uint64_t handle);

// Classes and types
// ---------------------------------------------------------------------------------------------------------

const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass); // also generic parameters
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);   // generic type definitions
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
uint32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass); // header included
int ScriptingClassGetValueSize(ScriptingClassPtr klass);         // -1 when it has none
int ScriptingArrayClassGetElementSize(ScriptingClassPtr arrayClass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingGetCoreLibraryImage();
// The image's assembly name without extension ("KavraEngine" for "KavraEngine.dll").
const char* ScriptingImageGetAssemblyName(ScriptingImagePtr image);
// Look-up in one image only.
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
// A loaded assembly by its name, its file name, or the name with ".dll" and then ".exe" appended.
ScriptingImagePtr ScriptingFindAssemblyImage(const char* name);
int ScriptingTypeGetElementType(ScriptingTypePtr type); // ECMA-335 code, 0 for null
ScriptingClassPtr ScriptingTypeGetArrayElementClass(ScriptingTypePtr arrayType);
// Allocated text; free it with ScriptingFree.
char* ScriptingTypeGetName(ScriptingTypePtr type);
void ScriptingFree(void* block);
ScriptingTypePtr ScriptingEnumGetUnderlyingType(ScriptingClassPtr klass);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute);
bool ScriptingMethodHasAttribute(ScriptingMethod method, ScriptingClassPtr attribute);

// Methods and fields
// ---------------------------------------------------------------------------------------------------------

// Declared methods (not inherited), in declaration order, appended.
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& out);
// First declared match of name (bytewise), parameter count (-1 = any), not a generic method definition,
// passing the flags; then the base classes unless kMethodSearchThisClassOnly. The null method when none.
ScriptingMethod ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount,
                                    uint32_t flags);
ScriptingMethod ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount);
const char* ScriptingMethodGetName(ScriptingMethod method);
int ScriptingMethodGetParamCount(ScriptingMethod method);
bool ScriptingMethodIsInstance(ScriptingMethod method);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethod method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethod method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethod method, int index);
// A managed exception goes to *exception (cleared first) and the result is null. The null method calls
// nothing and gives null.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethod method, ScriptingObjectPtr target, void** arguments,
                                         ScriptingExceptionPtr* exception);
ScriptingObjectPtr ScriptingMethodInvokeNoArgs(ScriptingMethod method, ScriptingObjectPtr target,
                                               ScriptingExceptionPtr* exception);
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name); // base classes too
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int ScriptingFieldGetOffset(ScriptingFieldPtr field); // counts the object header
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
bool ScriptingFieldIsPublic(uint32_t fieldAttributes);

// Threads, domain and collection
// ---------------------------------------------------------------------------------------------------------

typedef void* ScriptingThreadPtr;
ScriptingDomainPtr ScriptingGetRootDomain();
// Idempotent; null when the thread could not be attached. Threads other than the main thread attach
// before any other call here.
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);
bool ScriptingThreadIsAttached();
void ScriptingCollectGarbage();

struct ScriptingLivenessState;
typedef void (*ScriptingLivenessReportCallback)(ScriptingObjectPtr* objects, int count, void* userData);
typedef void (*ScriptingWorldCallback)();
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int maxCount,
                                               ScriptingLivenessReportCallback report, void* userData,
                                               ScriptingWorldCallback stopWorld,
                                               ScriptingWorldCallback startWorld);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessFromRoot(ScriptingLivenessState* state, ScriptingObjectPtr root);
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// Field access of script field serialization
// ---------------------------------------------------------------------------------------------------------

// The core library's "List`1" (by name and image).
bool ScriptingClassIsListOfT(ScriptingClassPtr klass);
// Its second declared field (the items array); null for other classes.
ScriptingFieldPtr ScriptingListGetItemsField(ScriptingClassPtr klass);

// The owner of a field: a whole managed object (offsets count the header) or bare value data (16 less).
struct ScriptingFieldOwner
{
    void* data;
    bool isValueData;
};

struct FieldObjectResult
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
};
// The reference stored in the field; when null, a new instance of the field type constructed (and stored
// when `store`). Null object when the owner has no data.
FieldObjectResult GetOrCreateFieldObject(ScriptingFieldPtr field, ScriptingFieldOwner owner, bool store);

// A field holding a one-dimensional array, or a generic list read through its items array and count.
class ArrayOrListFieldAccessor
{
public:
    ArrayOrListFieldAccessor(ScriptingFieldOwner owner, ScriptingFieldPtr field);

    struct Contents
    {
        ScriptingArrayPtr array;
        int count; // -1 with a null array
    };
    Contents Get() const;
    // Stores the array; for a list also the count and the list object into its field.
    void Set(ScriptingArrayPtr array, int count);
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }
    bool IsPlainArray() const { return m_IsPlainArray; }

private:
    ScriptingFieldPtr m_ElementField;
    ScriptingFieldOwner m_Owner;
    bool m_IsPlainArray;
    ScriptingClassPtr m_ElementClass;
    ScriptingFieldPtr m_ListField;
    ScriptingFieldOwner m_ListOwner;
    ScriptingObjectPtr m_List;
};

// "Unsupported enum type '%s' used for field '%s' in class '%s'"; the caller logs it.
std::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
