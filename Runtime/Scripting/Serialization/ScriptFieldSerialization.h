#pragma once

// Serialization of a managed script instance's fields: each script class becomes one flat command list
// per transfer pass (type tree, binary write, binary read, reference remapping), built once and cached on
// the script's method cache, then run against an instance with the pass's transfer functor.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeBuildTransfer;
class RemapPPtrTransfer;
struct ScriptMethodCache;
struct CommonScriptingClasses;
class SerializationCommandCache;
struct SerializationCommandList;

// Byte 0: the pass; byte 1: 1 when only fields that can hold object references get commands.
enum SerializationCommandKey : uint16_t
{
    kSerializationKeyRead = 1,
    kSerializationKeyWrite = 3,
    kSerializationKeyTypeTree = 6,
    kSerializationKeyRemap = 7 | (1 << 8),
};

// Transfers the serializable fields of `instance` (an object of `scriptClass`) after a script
// component's own fields. The type-tree pass needs no instance (given one, its nodes of plain number and
// bool fields carry the fields' addresses); the others do nothing without one. A
// null class transfers nothing. `cache` may be null: the commands are then built for this call only.
void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, TypeTreeBuildTransfer& transfer);
void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, BinaryWriteTransfer& transfer);
void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, BinaryReadTransfer& transfer);
void TransferScriptInstance(ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                            ScriptMethodCache* cache, RemapPPtrTransfer& transfer);

// The cached list of the key, building and publishing the cache of all four keys on first use. Null
// without a method cache or for another key.
const SerializationCommandList* GetCachedSerializationCommands(ScriptMethodCache* cache, uint16_t key);
// Frees a published cache (the method cache's release).
void FreeSerializationCommandCache(SerializationCommandCache* cache);
