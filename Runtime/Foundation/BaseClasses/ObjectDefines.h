#pragma once

// Small shared types of the object model, kept apart so that headers can name them without pulling in
// Object itself.

#include <cstdint>

// How a class factory and Object::CreateByClassID register the new object.
enum ObjectCreateMode : int
{
    // Main thread: the object is registered under the object-registry lock.
    kCreateObjectDefault = 0,
    // Loading thread: not registered now; the persistent manager registers it when it integrates the
    // object on the main thread (Object::RegisterLoadedObject).
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the object-registry lock.
    kCreateObjectDefaultNoLock = 2,
};

// Hide flags are four bits of the object's packed word.
enum HideFlags : int
{
    kHideFlagsNone = 0,
    kHideInHierarchy = 1,
    kHideInInspector = 2,
    kDontSave = 4,
    kNotEditable = 8,
};

// Codes handed to object-event callbacks.
enum ObjectEventCode : int
{
    kRendererBecameVisible = 0,
    kRendererBecameInvisible = 1,
    kObjectWillBeDestroyed = 2,
    kAnimatorClearedBoundData = 3,
};

// A file-local object reference inside a serialized file: file ID 0 is the file itself, n the n-th row
// of its external-reference table; path ID 0 is the null reference.
struct FileAndPathID
{
    int32_t fileID = 0;
    int32_t pathID = 0;
};

// Turns a file-local reference (path ID not 0) into an instance ID for the reader of one file's objects.
struct FileReferenceResolver
{
    int32_t (*resolve)(void* context, const FileAndPathID& reference) = nullptr;
    void* context = nullptr;
};

class Object;
struct ScriptingObject; // a managed wrapper (KavraEngine.Object); opaque to the object model
