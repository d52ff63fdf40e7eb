#pragma once

// The command lists behind script field serialization: what the walker makes of a script class and what
// the four passes run. Nested classes and class elements are flattened into the same array; their
// command carries the count of the commands that follow it and belong to it.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The converter rows: how one field or element value is stored.
enum class ScriptFieldKind : uint8_t
{
    kBool,
    kChar,
    kSInt8,
    kUInt8,
    kSInt16,
    kUInt16,
    kInt32,
    kUInt32,
    kSInt64,
    kUInt64,
    kFloat,
    kDouble,
    kString,
    kVector2,
    kVector3,
    kVector4,
    kRect,
    kQuaternion,
    kMatrix4x4,
    kBounds,
    kColor,
    kColor32,
    kLayerMask,
    kAnimationCurve,
    kGradient,
    kRectOffset,
    kGUIStyle,
    kReference,
    kNone,
};

enum class SerializationOp : uint8_t
{
    kField,       // one value of `kind`
    kArray,       // an array or List`1 of `elementKind` values
    kClassArray,  // an array or List`1 of serializable classes or structs; n element commands follow
    kNested,      // a serializable class or struct field; n commands follow
    kBeforeWrite, // "OnBeforeSerialize"
    kAfterRead,   // "OnAfterDeserialize"
};

struct ScriptFieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    const char* name = "";
    const char* typeName = ""; // stored type name of the field's node
    ScriptingClassPtr klass = nullptr;
    int32_t typeCode = 0;
    int32_t offset = 0;
    uint32_t metaFlags = 0;
    uint8_t plainSize = 0;   // kField of a plain value (no matrix): bytes copied as they are
    bool alignAfter = false; // a 1- or 2-byte value
    bool isList = false;
    bool isValueType = false; // nested: a struct kept in place
    // Arrays.
    ScriptingClassPtr elementClass = nullptr;
    ScriptFieldKind elementKind = ScriptFieldKind::kNone;
    const char* elementTypeName = "";
    int32_t elementSize = 0; // bytes of one managed element
    bool elementIsValueType = false;
    uint32_t subCommandCount = 0;
};

struct SerializationCommand
{
    SerializationOp op = SerializationOp::kField;
    ScriptFieldKind kind = ScriptFieldKind::kNone;
    ScriptFieldDescriptor descriptor;
    ScriptingMethod method = {nullptr, 0};
};

struct SerializationCommandList
{
    DynamicArray<SerializationCommand> commands{kMemDynamicArray};
    bool depthErrorReported = false;
};

// Walker state of one class.
struct SerializationWalkState
{
    ScriptingClassPtr klass;
    const CommonScriptingClasses* common;
    int depth;
    uint16_t key;
};

// Appends the commands of one class (base classes first, below the script base classes) to the list.
void BuildSerializationCommands(const SerializationWalkState& state, SerializationCommandList& list,
                                bool topLevel);

// The field rules, in order; `metaFlags` receives the field's meta flags.
bool ShouldSerializeScriptField(SerializationCommandList& list, ScriptingClassPtr klass, int depth,
                                ScriptingFieldPtr field, const CommonScriptingClasses& common,
                                uint32_t& metaFlags);

// The cached list of the key, or `temporary` filled for this call when there is no method cache.
const SerializationCommandList* AcquireSerializationCommands(ScriptMethodCache* cache,
                                                             ScriptingClassPtr klass, uint16_t key,
                                                             SerializationCommandList& temporary);

// Bytes one value of a plain kind takes in memory and in the stored form; 0 for the others.
int ScriptFieldKindPlainSize(ScriptFieldKind kind);
