/*
 * Turns a script class into flat lists of commands that say how its fields are stored.
 * BuildSerializationCommands walks base classes first, filters fields through
 * ShouldSerializeScriptField, and lets MakeFieldCommands or MakeArrayCommands pick a converter or
 * walk a nested class, whose commands land right behind the nested command. BuildCache makes one
 * such walk per key and keeps the results in one object. GetCachedSerializationCommands publishes
 * that object through an atomic slot, so racing threads end up sharing one copy.
 * AcquireSerializationCommands falls back to a caller's temporary list when the cache yields none.
 */
#include "Runtime/Scripting/Serialization/SerializationCommands.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

// Up to seven keyed lists; four are filled, in the order read, write, type tree, remap.
class alignas(16) SerializationCommandCache
{
public:
    // Must stay at least as large as kKeysInCacheOrder, because BuildCache writes one entry per
    // key into the fixed array.
    static constexpr int kMaxEntries = 7;
    struct Entry
    {
        uint16_t key = 0;
        SerializationCommandList list;
    };
    // Number of filled entries. The lookup stops here, so an unused entry with its default key 0
    // is not compared.
    int count = 0;
    Entry entries[kMaxEntries];
};

namespace
{
// The top class is walked at depth 0 and a nested class or class element adds one. Fields at depth
// 7 can still open depth 8, where class, array and list fields are refused.
constexpr int kDepthLimit = 8;
constexpr uint32_t kScriptFieldMetaFlags = kMetaManagerSettings; // 0x800 on every script field
// The order also decides which list reports a depth error: BuildCache hands the reported flag from
// one key to the next, so the first list that hits the limit logs it.
constexpr uint16_t kKeysInCacheOrder[] = {kSerializationKeyRead, kSerializationKeyWrite,
                                          kSerializationKeyTypeTree, kSerializationKeyRemap};

// A non-zero high byte asks for a list that keeps just what holds references: 0x0100 >> 8 is 1 and
// filters, 0x0002 >> 8 is 0 and does not.
bool IsReferencesOnly(uint16_t key)
{
    return (key >> 8) != 0;
}

// "PPtr<$Name>" texts live as long as the process: commands keep pointers to them.
const char* InternTypeName(const std::string& text)
{
    static std::mutex s_Mutex;
    // Elements of a std::set do not move when others are inserted, and the set is not destroyed at
    // exit, so the returned pointers stay valid.
    static std::set<std::string>* s_Names = new std::set<std::string>();
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Inserting a text that is already present yields the existing element, so equal names share
    // one pointer.
    return s_Names->insert(text).first->c_str();
}

int TypeCodeOfClass(ScriptingClassPtr klass)
{
    return ScriptingTypeGetElementType(ScriptingClassGetType(klass));
}

// SelectConverter has rows for these codes, but ShouldSerializeScriptField turns them away first
// for plain fields and for elements of arrays.
bool IsRefusedNumberCode(int code)
{
    return code == 3 || code == 6 || code == 7 || code == 9 || code == 10 || code == 11;
}

// A list has no element class of its own, so it is taken from the type of the list's internal
// items array field.
ScriptingClassPtr ArrayElementClass(ScriptingClassPtr fieldClass, bool isList)
{
    if (isList)
        return ScriptingTypeGetArrayElementClass(
            ScriptingFieldGetType(ScriptingListGetItemsField(fieldClass)));
    return ScriptingTypeGetArrayElementClass(ScriptingClassGetType(fieldClass));
}

// Carries three outcomes: a kind was found, no kind was found (kNone) so the caller may still try
// a nested class, or the field was refused and the caller must stop.
struct Selection
{
    ScriptFieldKind kind = ScriptFieldKind::kNone;
    bool hasReferences = false;
    bool refused = false; // an enum that was reported: nothing is added for it
};

// Indexed by ScriptFieldKind, so the order must follow the enum: kLayerMask has the value 22 and
// picks "BitField". Different kinds may share a stored name, as kBool and kUInt8 do.
const char* const kKindTypeNames[] = {
    "UInt8",        "UInt16",   "SInt8",          "UInt8",       "SInt16",     "UInt16",   "int",
    "unsigned int", "SInt64",   "UInt64",         "float",       "double",     "string",   "Vector2f",
    "Vector3f",     "Vector4f", "Rectf",          "Quaternionf", "Matrix4x4f", "AABB",     "ColorRGBA",
    "ColorRGBA",    "BitField", "AnimationCurve", "GradientNEW", "RectOffset", "GUIStyle", "PPtr",
};
// Stops the build when a kind is added without a name. It compares counts, not order.
static_assert(sizeof(kKindTypeNames) / sizeof(kKindTypeNames[0]) == size_t(ScriptFieldKind::kNone));

const char* StoredTypeName(ScriptFieldKind kind, ScriptingClassPtr klass)
{
    // The text depends on the class, so it is composed and interned instead of read from the
    // table: a class named Light gives "PPtr<$Light>".
    if (kind == ScriptFieldKind::kReference)
        return InternTypeName(std::string("PPtr<$") + ScriptingClassGetName(klass) + ">");
    return kKindTypeNames[size_t(kind)];
}

// One selector for every pass: type-code rows first, then class rows by identity.
Selection SelectConverter(ScriptingClassPtr klass, int typeCode, ScriptingFieldPtr field,
                          const CommonScriptingClasses& common)
{
    Selection s;
    switch (typeCode)
    {
    case 2:
        s.kind = ScriptFieldKind::kBool;
        return s;
    case 3:
        s.kind = ScriptFieldKind::kChar;
        return s;
    case 4:
        s.kind = ScriptFieldKind::kSInt8;
        return s;
    case 5:
        s.kind = ScriptFieldKind::kUInt8;
        return s;
    case 6:
        s.kind = ScriptFieldKind::kSInt16;
        return s;
    case 7:
        s.kind = ScriptFieldKind::kUInt16;
        return s;
    case 8:
        s.kind = ScriptFieldKind::kInt32;
        return s;
    case 9:
        s.kind = ScriptFieldKind::kUInt32;
        return s;
    case 10:
        s.kind = ScriptFieldKind::kSInt64;
        return s;
    case 11:
        s.kind = ScriptFieldKind::kUInt64;
        return s;
    case 12:
        s.kind = ScriptFieldKind::kFloat;
        return s;
    case 13:
        s.kind = ScriptFieldKind::kDouble;
        return s;
    case 14:
        s.kind = ScriptFieldKind::kString;
        return s;
    default:
        break;
    }
    if (klass == nullptr)
        return s;
    // Enums are tested before the class rows and before the nested class path in the callers, so
    // an enum ends here, converted or refused.
    if (ScriptingClassIsEnum(klass))
    {
        // Two underlying codes are accepted: 8 is stored as kInt32 and 5 as kUInt8. Others are
        // logged and refused.
        const int underlying = ScriptingTypeGetElementType(ScriptingEnumGetUnderlyingType(klass));
        if (underlying == 8)
            s.kind = ScriptFieldKind::kInt32;
        else if (underlying == 5)
            s.kind = ScriptFieldKind::kUInt8;
        else
        {
            // The field's own enum, or the element enum of an array or list field.
            std::string text;
            // When the field's class is not the enum itself, the enum is the element of an array
            // or list. The text is then built here from the element enum's underlying type, with
            // the field and its declaring class.
            if (ScriptingClassFromType(ScriptingFieldGetType(field)) == klass)
                text = FormatUnsupportedEnumMessage(field);
            else
            {
                char* typeName = ScriptingTypeGetName(ScriptingEnumGetUnderlyingType(klass));
                text = std::string("Unsupported enum type '") + typeName + "' used for field '" +
                       ScriptingFieldGetName(field) + "' in class '" +
                       ScriptingClassGetName(ScriptingFieldGetParent(field)) + "'";
                // The type name is a buffer this code has to release. It has already been copied
                // into the text.
                ScriptingFree(typeName);
            }
            LogEngineMessage(text.c_str(), 0, "", 190, kLogError, 0);
            // Without this flag the callers would see kNone and go on to try the enum as a nested
            // class.
            s.refused = true;
        }
        return s;
    }
    struct ClassRow
    {
        ScriptingClassPtr klass;
        ScriptFieldKind kind;
    };
    // Built on each call because the class pointers come from the common classes passed in.
    // Matching is by pointer, so a class derived from one of these does not match its row.
    const ClassRow rows[] = {
        {common.vector3, ScriptFieldKind::kVector3},
        {common.vector2, ScriptFieldKind::kVector2},
        {common.vector4, ScriptFieldKind::kVector4},
        {common.rect, ScriptFieldKind::kRect},
        {common.quaternion, ScriptFieldKind::kQuaternion},
        {common.matrix4x4, ScriptFieldKind::kMatrix4x4},
        {common.bounds, ScriptFieldKind::kBounds},
        {common.color, ScriptFieldKind::kColor},
        {common.color32, ScriptFieldKind::kColor32},
        {common.layerMask, ScriptFieldKind::kLayerMask},
        {common.animationCurve, ScriptFieldKind::kAnimationCurve},
        {common.gradient, ScriptFieldKind::kGradient},
        {common.rectOffset, ScriptFieldKind::kRectOffset},
        {common.guiStyle, ScriptFieldKind::kGUIStyle},
    };
    for (const ClassRow& row : rows)
    {
        if (row.klass != nullptr && row.klass == klass)
        {
            s.kind = row.kind;
            // GUIStyle is the one row here that survives in a references-only list. The other rows
            // are dropped there by the callers.
            s.hasReferences = row.kind == ScriptFieldKind::kGUIStyle;
            return s;
        }
    }
    // Engine objects are stored as references and not walked into, which also keeps object graphs
    // that point back at each other out of the recursion.
    if (typeCode == 18 && common.engineObject != nullptr &&
        ScriptingClassIsSubclassOf(klass, common.engineObject))
    {
        s.kind = ScriptFieldKind::kReference;
        s.hasReferences = true;
    }
    return s;
}

bool IsLoadedScriptImage(ScriptingImagePtr image)
{
    for (ScriptingImagePtr loaded : GetScriptManagerRecord().images)
        if (loaded != nullptr && loaded == image)
            return true;
    return false;
}

// A class is walked into when it carries flag 0x2000, is neither abstract nor an interface, and
// comes from an image in the script manager's record. Core library classes are excluded
// explicitly. If this fails, the callers add no command and log nothing.
bool IsEligibleNestedClass(ScriptingClassPtr klass)
{
    return klass != nullptr && (ScriptingClassGetFlags(klass) & 0x2000u) != 0 &&
           !ScriptingClassIsAbstract(klass) && !ScriptingClassIsInterface(klass) &&
           ScriptingClassGetImage(klass) != ScriptingGetCoreLibraryImage() &&
           IsLoadedScriptImage(ScriptingClassGetImage(klass));
}

SerializationCommand MakeCommand(SerializationOp op, ScriptFieldKind kind,
                                 const ScriptFieldDescriptor& descriptor)
{
    SerializationCommand command;
    command.op = op;
    command.kind = kind;
    command.descriptor = descriptor;
    return command;
}

// A null method adds nothing, so a class without the callback has no callback command in its list.
void AppendCallback(SerializationCommandList& list, SerializationOp op, ScriptingMethod method)
{
    if (method.IsNull())
        return;
    SerializationCommand command;
    command.op = op;
    command.method = method;
    list.commands.push_back(command);
}

// The class's implementations of the callback interface, resolved on an unconstructed instance.
void ResolveCallbacks(ScriptingClassPtr klass, const CommonScriptingClasses& common, ScriptingMethod& before,
                      ScriptingMethod& after)
{
    // Both outputs are cleared first, so the early returns below mean that there are no callbacks.
    before = after = kNullScriptingMethod;
    if (common.iSerializationCallbackReceiver == nullptr ||
        !ScriptingClassIsSubclassOf(klass, common.iSerializationCallbackReceiver))
        return;
    // The instance exists just to resolve the virtual methods. No constructor is called on it
    // here.
    ScriptingObjectPtr probe = ScriptingObjectNew(klass);
    if (probe == nullptr)
        return;
    before =
        ScriptingObjectResolveVirtualMethod(probe, common.iSerializationCallbackReceiver_OnBeforeSerialize);
    after =
        ScriptingObjectResolveVirtualMethod(probe, common.iSerializationCallbackReceiver_OnAfterDeserialize);
    // An abstract interface method that the class does not implement resolves to itself.
    if (before == common.iSerializationCallbackReceiver_OnBeforeSerialize)
        before = kNullScriptingMethod;
    if (after == common.iSerializationCallbackReceiver_OnAfterDeserialize)
        after = kNullScriptingMethod;
}

// Walks a class into a temporary list that shares the depth-reported flag, and moves its commands behind
// `head` when there are any (or always, outside references-only).
void AppendWithSubCommands(const SerializationWalkState& inner, SerializationCommandList& list,
                           SerializationCommand head)
{
    SerializationCommandList sub;
    // The flag goes in before the nested walk and comes back after it, so one report silences
    // siblings as well as deeper levels.
    sub.depthErrorReported = list.depthErrorReported;
    BuildSerializationCommands(inner, sub, true);
    list.depthErrorReported = sub.depthErrorReported;
    // Callback commands count too: a nested class with callbacks but no references still gives a
    // non-empty list and is kept.
    if (IsReferencesOnly(inner.key) && sub.commands.empty())
        return;
    // The count covers deeper levels as well. A class without callbacks that holds an int and a
    // nested class of two floats gives 4: int, nested, float, float. The inner nested command
    // counts 2.
    head.descriptor.subCommandCount = static_cast<uint32_t>(sub.commands.size());
    list.commands.push_back(head);
    for (const SerializationCommand& command : sub.commands)
        list.commands.push_back(command);
}

// The descriptor is taken by value: the element members are filled in on this copy and then stored
// in the command.
void MakeArrayCommands(const SerializationWalkState& state, SerializationCommandList& list,
                       ScriptFieldDescriptor descriptor)
{
    ScriptingClassPtr elementClass = ArrayElementClass(descriptor.klass, descriptor.isList);
    if (elementClass == nullptr)
        return;
    descriptor.elementClass = elementClass;
    descriptor.elementIsValueType = ScriptingClassIsValueType(elementClass);
    // Value type elements lie in the array with their full size, while others take one pointer per
    // element.
    descriptor.elementSize = descriptor.elementIsValueType ? ScriptingClassGetValueSize(elementClass)
                                                           : static_cast<int>(sizeof(void*));
    const int elementCode = TypeCodeOfClass(elementClass);
    const Selection selection = SelectConverter(elementClass, elementCode, descriptor.field, *state.common);
    if (selection.refused)
        return;
    if (selection.kind != ScriptFieldKind::kNone)
    {
        // An array of ints, for example, is left out of a references-only list, while an array of
        // engine objects stays.
        if (IsReferencesOnly(state.key) && !selection.hasReferences)
            return;
        descriptor.elementKind = selection.kind;
        descriptor.elementTypeName = StoredTypeName(selection.kind, elementClass);
        list.commands.push_back(MakeCommand(SerializationOp::kArray, selection.kind, descriptor));
        return;
    }
    // An array whose elements are arrays has element code 29, finds no converter and stops here,
    // so it gets no command.
    if ((elementCode != 17 && elementCode != 18) || !IsEligibleNestedClass(elementClass))
        return;
    descriptor.elementTypeName = ScriptingClassGetName(elementClass);
    // The element class is walked once, whatever the length of the array; its commands describe a
    // single element.
    AppendWithSubCommands({elementClass, state.common, state.depth + 1, state.key}, list,
                          MakeCommand(SerializationOp::kClassArray, ScriptFieldKind::kNone, descriptor));
}

void MakeFieldCommands(const SerializationWalkState& state, SerializationCommandList& list,
                       ScriptingFieldPtr field, uint32_t metaFlags)
{
    ScriptingClassPtr fieldClass = ScriptingClassFromType(ScriptingFieldGetType(field));
    const int typeCode = ScriptingTypeGetElementType(ScriptingFieldGetType(field));
    ScriptFieldDescriptor descriptor;
    descriptor.field = field;
    descriptor.name = ScriptingFieldGetName(field);
    descriptor.klass = fieldClass;
    descriptor.typeCode = typeCode;
    descriptor.offset = ScriptingFieldGetOffset(field);
    descriptor.metaFlags = metaFlags;
    // This is the name used for nested classes, arrays and lists. Fields with a converter replace
    // it with the stored type name below.
    descriptor.typeName = fieldClass != nullptr ? ScriptingClassGetName(fieldClass) : "";

    const bool isList = ScriptingClassIsListOfT(fieldClass);
    // Arrays and lists are handled before the converter choice, because the kind must come from
    // the element class and not from the container.
    if (typeCode == 29 || isList)
    {
        descriptor.isList = isList;
        MakeArrayCommands(state, list, descriptor);
        return;
    }
    const Selection selection = SelectConverter(fieldClass, typeCode, field, *state.common);
    if (selection.refused)
        return;
    if (selection.kind != ScriptFieldKind::kNone)
    {
        if (IsReferencesOnly(state.key) && !selection.hasReferences)
            return;
        // A bool is stored under the name "UInt8" just as a byte is, so the meta flag is what
        // tells them apart.
        if (selection.kind == ScriptFieldKind::kBool)
            descriptor.metaFlags |= kMetaIntegerAsBool;
        descriptor.typeName = StoredTypeName(selection.kind, fieldClass);
        // A matrix keeps plainSize 0 although ScriptFieldKindPlainSize gives 64 for it, so it is
        // not treated as a plain copy.
        if (selection.kind != ScriptFieldKind::kMatrix4x4)
            descriptor.plainSize = static_cast<uint8_t>(ScriptFieldKindPlainSize(selection.kind));
        // A bool has size 1 and a char size 2, so both set this. An int with 4, or a string with
        // 0, does not.
        descriptor.alignAfter = descriptor.plainSize == 1 || descriptor.plainSize == 2;
        list.commands.push_back(MakeCommand(SerializationOp::kField, selection.kind, descriptor));
        return;
    }
    if ((typeCode != 17 && typeCode != 18) || !IsEligibleNestedClass(fieldClass))
        return;
    descriptor.isValueType = ScriptingClassIsValueType(fieldClass);
    AppendWithSubCommands({fieldClass, state.common, state.depth + 1, state.key}, list,
                          MakeCommand(SerializationOp::kNested, ScriptFieldKind::kNone, descriptor));
}

// Marks where the climb through base classes ends. Fields declared in these classes do not reach
// the list; a class without a parent ends the climb as well.
bool IsScriptBaseClass(ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    return klass == common.scriptBehaviour || klass == common.scriptableObject ||
           klass == common.systemObject || ScriptingClassGetParent(klass) == nullptr;
}

// Logs once per flag chain. The flag travels through nested lists and across the keys of one
// cache, so a cyclic class gives one message and not one per path. The class Node in namespace
// Game is shown as 'Game::Node'.
void ReportDepthLimit(SerializationCommandList& list, ScriptingClassPtr klass)
{
    if (list.depthErrorReported)
        return;
    list.depthErrorReported = true;
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    std::string name = nameSpace != nullptr && nameSpace[0] != '\0'
                           ? std::string(nameSpace) + "::" + ScriptingClassGetName(klass)
                           : std::string(ScriptingClassGetName(klass));
    // Stays 0 off the main thread or when no script is found, and the message is then logged
    // without an object.
    int context = 0;
    // The script set is the scripting manager's, read on the main thread only.
    if (CurrentThreadIsMainThread())
        if (ScriptAsset* script = FindScriptForClass(klass))
            context = script->GetInstanceID();
    std::string text =
        "Serialization depth limit exceeded at '" + name +
        "'. There may be an object composition cycle in one or more of your serialized classes.";
    LogEngineMessage(text.c_str(), 0, "", 67, kLogError, context);
}

SerializationCommandCache* BuildCache(ScriptingClassPtr klass)
{
    SerializationCommandCache* cache = KAVRA_NEW(SerializationCommandCache, kMemManagedRuntime)();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    bool reported = false;
    for (uint16_t key : kKeysInCacheOrder)
    {
        SerializationCommandCache::Entry& entry = cache->entries[cache->count++];
        entry.key = key;
        entry.list.depthErrorReported = reported;
        BuildSerializationCommands({klass, &common, 0, key}, entry.list, true);
        reported = entry.list.depthErrorReported;
    }
    return cache;
}

// The slot stays null until a thread publishes a finished cache in it.
std::atomic<SerializationCommandCache*>& CacheSlot(ScriptMethodCache* cache)
{
    return cache->serializationCache;
}
} // namespace

int ScriptFieldKindPlainSize(ScriptFieldKind kind)
{
    switch (kind)
    {
    case ScriptFieldKind::kBool:
    case ScriptFieldKind::kSInt8:
    case ScriptFieldKind::kUInt8:
        return 1;
    case ScriptFieldKind::kChar:
    case ScriptFieldKind::kSInt16:
    case ScriptFieldKind::kUInt16:
        return 2;
    case ScriptFieldKind::kInt32:
    case ScriptFieldKind::kUInt32:
    case ScriptFieldKind::kFloat:
    case ScriptFieldKind::kColor32:
    case ScriptFieldKind::kLayerMask:
        return 4;
    case ScriptFieldKind::kSInt64:
    case ScriptFieldKind::kUInt64:
    case ScriptFieldKind::kDouble:
    case ScriptFieldKind::kVector2:
        return 8;
    case ScriptFieldKind::kVector3:
        return 12;
    case ScriptFieldKind::kVector4:
    case ScriptFieldKind::kRect:
    case ScriptFieldKind::kQuaternion:
    case ScriptFieldKind::kColor:
        return 16;
    case ScriptFieldKind::kBounds:
        return 24;
    case ScriptFieldKind::kMatrix4x4:
        return 64;
    default:
        // Kinds without a fixed plain form, such as strings, curves and references, end here.
        return 0;
    }
}

bool ShouldSerializeScriptField(SerializationCommandList& list, ScriptingClassPtr klass, int depth,
                                ScriptingFieldPtr field, const CommonScriptingClasses& common,
                                uint32_t& metaFlags)
{
    // Set before the first rule, so the caller gets a defined value even when the field is
    // refused.
    metaFlags = kScriptFieldMetaFlags;
    const uint32_t attributes = ScriptingFieldGetFlags(field);
    // One of these three attribute bits is enough to refuse the field, before its type is looked
    // at.
    if ((attributes & (0x10u | 0x20u | 0x80u)) != 0)
        return false;
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    ScriptingClassPtr fieldClass = ScriptingClassFromType(type);
    const int typeCode = ScriptingTypeGetElementType(type);
    if (IsRefusedNumberCode(typeCode))
        return false;
    if (typeCode == 29 && IsRefusedNumberCode(TypeCodeOfClass(ArrayElementClass(fieldClass, false))))
        return false;
    if (typeCode == 18 && common.multicastDelegate != nullptr &&
        ScriptingClassIsSubclassOf(fieldClass, common.multicastDelegate))
        return false;
    // A field of its own declaring class would recurse at once, so it is dropped without a
    // message. Engine objects are exempt because they are stored as references. Longer cycles,
    // such as A to B to A, are left to the depth limit.
    if (fieldClass != nullptr && fieldClass == ScriptingFieldGetParent(field) &&
        !(common.engineObject != nullptr && ScriptingClassIsSubclassOf(fieldClass, common.engineObject)))
        return false;
    // Fields of other types still pass at the limit, so an int at depth 8 is kept while a class,
    // array or list there is refused and reported.
    if (depth >= kDepthLimit && (typeCode == 18 || typeCode == 29 || ScriptingClassIsListOfT(fieldClass)))
    {
        ReportDepthLimit(list, klass);
        return false;
    }
    if (std::strchr(ScriptingFieldGetName(field), '.') != nullptr)
        return false;
    // Public fields pass. Others need the attribute on the class being walked, or their own
    // attribute, which is tested last.
    if (ScriptingFieldIsPublic(attributes) ||
        (common.serializePrivateVariables != nullptr &&
         ScriptingClassHasAttribute(klass, common.serializePrivateVariables)))
        return true;
    return common.serializeField != nullptr && ScriptingFieldHasAttribute(field, common.serializeField);
}

// The list order is: before-write callback, fields of the bases from the topmost down, own fields,
// after-read callback. A null class leaves the list as it was.
void BuildSerializationCommands(const SerializationWalkState& state, SerializationCommandList& list,
                                bool topLevel)
{
    if (state.klass == nullptr)
        return;
    ScriptingMethod before = kNullScriptingMethod, after = kNullScriptingMethod;
    if (topLevel)
    {
        ResolveCallbacks(state.klass, *state.common, before, after);
        AppendCallback(list, SerializationOp::kBeforeWrite, before);
    }
    ScriptingClassPtr base = ScriptingClassGetParent(state.klass);
    // A base is part of the same object, so the depth does not grow. It is walked with topLevel
    // false, or the callbacks would be added again for it.
    if (base != nullptr && !IsScriptBaseClass(base, *state.common))
        BuildSerializationCommands({base, state.common, state.depth, state.key}, list, false);

    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(state.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        uint32_t metaFlags = 0;
        if (ShouldSerializeScriptField(list, state.klass, state.depth, field, *state.common, metaFlags))
            MakeFieldCommands(state, list, field, metaFlags);
    }
    if (topLevel)
        AppendCallback(list, SerializationOp::kAfterRead, after);
}

const SerializationCommandList* GetCachedSerializationCommands(ScriptMethodCache* cache, uint16_t key)
{
    if (cache == nullptr)
        return nullptr;
    std::atomic<SerializationCommandCache*>& slot = CacheSlot(cache);
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the filled entries.
    SerializationCommandCache* published = slot.load(std::memory_order_acquire);
    while (published == nullptr)
    {
        // Built without a lock, so two threads may both do this work. The exchange decides whose
        // result is kept.
        SerializationCommandCache* built = BuildCache(cache->klass);
        SerializationCommandCache* expected = nullptr;
        if (slot.compare_exchange_strong(expected, built, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
            published = built;
        else
        {
            // Another thread was first. The exchange has put its pointer into expected, so this
            // copy is freed and the published one is used.
            FreeSerializationCommandCache(built);
            published = expected;
        }
    }
    for (int i = 0; i < published->count; ++i)
        if (published->entries[i].key == key)
            return &published->entries[i].list;
    // A key that was not built gives null, which AcquireSerializationCommands answers with a
    // temporary list.
    return nullptr;
}

// The memory label must be the one BuildCache allocated with. Lists handed out from this cache end
// with it.
void FreeSerializationCommandCache(SerializationCommandCache* cache)
{
    if (cache != nullptr)
        KAVRA_DELETE(cache, kMemManagedRuntime);
}

// Temporary lists for passes without a method cache.
const SerializationCommandList* AcquireSerializationCommands(ScriptMethodCache* cache,
                                                             ScriptingClassPtr klass, uint16_t key,
                                                             SerializationCommandList& temporary)
{
    if (const SerializationCommandList* cached = GetCachedSerializationCommands(cache, key))
        return cached;
    // The walk appends, so temporary should come in empty, and it must outlive the returned
    // pointer.
    BuildSerializationCommands({klass, &GetCommonScriptingClasses(), 0, key}, temporary, true);
    return &temporary;
}
