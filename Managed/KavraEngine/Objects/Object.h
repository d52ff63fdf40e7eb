#pragma once

// KavraEngine.Object: the managed wrapper of an engine object (instance ID and cached native pointer)
// and the base of every engine class that scripts see. Its members reach the engine only through
// internal calls; the existence test and the comparisons go through CompareBaseObjectsInternal.

#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Object : vantor::EngineObjectLayout
{
    VANTOR_DECLARE_CLASS(Object);

    int32_t GetInstanceID() const { return instanceID; }
    int32_t GetHashCode() const { return instanceID; }
    // Another class than KavraEngine.Object is compared as null: true exactly when this object is gone.
    bool Equals(vantor::Object* other);
    vantor::ManagedString* ToString();

    static bool CompareBaseObjects(Object* a, Object* b);
    // The conversion to bool: alive.
    static bool Exists(Object* object);
    static bool Equal(Object* a, Object* b);
    static bool NotEqual(Object* a, Object* b);

    static Object* Internal_CloneSingle(Object* data);
    static Object* Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation);
    // A null source (the plain reference test) raises System.ArgumentException.
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    static Object* Instantiate(Object* original);
    static void ThrowIfNullArgument(vantor::Object* object, const char* message);

    static void Destroy(Object* target, float delay = 0.0f);
    static void DestroyImmediate(Object* target, bool allowDestroyingAssets = false);
    // Objects of the type in the loaded scenes (an array of KavraEngine.Object).
    static vantor::ManagedArray* FindObjectsOfType(vantor::Object* type);
    // Element 0, or null for an empty array; a null array raises System.NullReferenceException.
    static Object* FindObjectOfType(vantor::Object* type);

    vantor::ManagedString* get_name();
    void set_name(vantor::ManagedString* value);
    static void DontDestroyOnLoad(Object* target);
    int32_t get_hideFlags();
    void set_hideFlags(int32_t value);
};
} // namespace kavraengine
