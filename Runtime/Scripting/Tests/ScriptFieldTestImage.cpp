#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"

#include <deque>
#include <mutex>

#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace ftest
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::kTypeSerializable;
using vantor::Method;

// The four counters are process-wide and cover all instances of their class together. Nothing in
// this code sets them back to zero, so a test should reset them or compare against a value read
// beforehand. They are atomic, so callbacks running on several threads do not lose counts.
std::atomic<int> g_BeforeCalls{0};
std::atomic<int> g_AfterCalls{0};
std::atomic<int> g_ChildBeforeCalls{0};
std::atomic<int> g_ChildAfterCalls{0};

// Describes a class that adds no fields or methods of its own. It suits types where identity,
// parent and flags are all that matter, such as the two attributes and the asset types derived
// from EngineObject.
#define FT_EMPTY(T, NAME, PARENT, FLAGS)                                                                     \
    VANTOR_CLASS_BEGIN(T, "KavraEngine", NAME, PARENT, FLAGS)                                                \
    VANTOR_CLASS_END()

// The C++ name and the registered name differ here: EngineObject appears as "KavraEngine.Object",
// while vantor::Object is its parent and the root of the plain classes. The behaviour, asset and
// script classes derive from this one, so its two private fields precede their own fields in the
// object layout.
VANTOR_CLASS_BEGIN(EngineObject, "KavraEngine", "Object", vantor::Object, kTypePublic)
VANTOR_FIELD(m_InstanceID, kFieldPrivate)
VANTOR_FIELD(m_CachedPtr, kFieldPrivate)
VANTOR_CLASS_END()
FT_EMPTY(ScriptBehaviour, "ScriptBehaviour", EngineObject, kTypePublic)
FT_EMPTY(ScriptableObject, "ScriptableObject", EngineObject, kTypePublic)
FT_EMPTY(Texture2D, "Texture2D", EngineObject, kTypePublic)
FT_EMPTY(Material, "Material", EngineObject, kTypePublic)
FT_EMPTY(SerializeField, "SerializeField", vantor::Attribute, kTypePublic)
FT_EMPTY(SerializePrivateVariables, "SerializePrivateVariables", vantor::Attribute, kTypePublic)
#undef FT_EMPTY

VANTOR_CLASS_BEGIN(ISerializationCallbackReceiver, "KavraEngine", "ISerializationCallbackReceiver",
                   vantor::Object, kTypePublic | vantor::kTypeInterface | vantor::kTypeAbstract)
VANTOR_ABSTRACT_METHOD("OnBeforeSerialize", void (*)(ISerializationCallbackReceiver*, const Method*))
VANTOR_ABSTRACT_METHOD("OnAfterDeserialize", void (*)(ISerializationCallbackReceiver*, const Method*))
VANTOR_CLASS_END()

#define FT_VALUE(T, NAME)                                                                                    \
    VANTOR_CLASS_BEGIN(T, "KavraEngine", NAME, vantor::ValueType, kTypePublic | kTypeSerializable)
FT_VALUE(Vector2, "Vector2")
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Vector3, "Vector3")
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Vector4, "Vector4")
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_FIELD(w, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Quaternion, "Quaternion")
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_FIELD(w, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Rect, "Rect")
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(width, kFieldPublic)
VANTOR_FIELD(height, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Matrix4x4, "Matrix4x4")
VANTOR_FIELD(m00, kFieldPublic)
VANTOR_FIELD(m10, kFieldPublic)
VANTOR_FIELD(m20, kFieldPublic)
VANTOR_FIELD(m30, kFieldPublic)
VANTOR_FIELD(m01, kFieldPublic)
VANTOR_FIELD(m11, kFieldPublic)
VANTOR_FIELD(m21, kFieldPublic)
VANTOR_FIELD(m31, kFieldPublic)
VANTOR_FIELD(m02, kFieldPublic)
VANTOR_FIELD(m12, kFieldPublic)
VANTOR_FIELD(m22, kFieldPublic)
VANTOR_FIELD(m32, kFieldPublic)
VANTOR_FIELD(m03, kFieldPublic)
VANTOR_FIELD(m13, kFieldPublic)
VANTOR_FIELD(m23, kFieldPublic)
VANTOR_FIELD(m33, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Bounds, "Bounds")
VANTOR_FIELD(m_Center, kFieldPrivate)
VANTOR_FIELD(m_Extents, kFieldPrivate)
VANTOR_CLASS_END()
FT_VALUE(Color, "Color")
VANTOR_FIELD(r, kFieldPublic)
VANTOR_FIELD(g, kFieldPublic)
VANTOR_FIELD(b, kFieldPublic)
VANTOR_FIELD(a, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(Color32, "Color32")
VANTOR_FIELD(r, kFieldPublic)
VANTOR_FIELD(g, kFieldPublic)
VANTOR_FIELD(b, kFieldPublic)
VANTOR_FIELD(a, kFieldPublic)
VANTOR_CLASS_END()
FT_VALUE(LayerMask, "LayerMask")
VANTOR_FIELD(m_Mask, kFieldPrivate)
VANTOR_CLASS_END()
#undef FT_VALUE

namespace
{
// Creates a default-constructed native object and returns a pointer that stays valid for the rest
// of the process. Each Native type gets its own instantiation, and so its own mutex and pool.
// Nothing removes entries, so the pool grows by one object per constructor call and callers must
// not delete what they receive.
template <class Native> Native* PooledNative()
{
    static std::mutex s_Mutex;
    // A deque is needed because emplace_back leaves the addresses of existing elements unchanged;
    // a vector would move them when it grows and leave earlier m_Ptr values dangling. The deque is
    // allocated with new and not deleted, so no static destructor frees the natives while managed
    // objects may still point at them during exit.
    static std::deque<Native>* s_Pool = new std::deque<Native>();
    // The lock covers just the insertion. The pointer can be used after the lock is released
    // because later insertions do not move the element.
    std::lock_guard<std::mutex> lock(s_Mutex);
    return &s_Pool->emplace_back();
}
// Shared constructor body for the wrapper classes, bound as ".ctor" in their describe blocks.
// Managed is the struct from this namespace and Native the engine type in the global namespace,
// which is why the bindings write ::AnimationCurve next to AnimationCurve: without the colons both
// arguments would name the managed struct.
template <class Managed, class Native> void MakeNative(Managed* self, const Method*)
{
    // m_Ptr is a void pointer, so the compiler cannot check that code reading it casts back to the
    // same Native type. Other fields are not touched here; for GUIStyle, afterDeserializeCalls
    // keeps whatever value the allocation gave it.
    self->m_Ptr = PooledNative<Native>();
}
// Counts per instance, unlike the global callback counters, so a test can check each GUIStyle in
// an array separately. It is bound as an ordinary method named "InternalOnAfterDeserialize", and
// GUIStyle does not list ISerializationCallbackReceiver, so a caller has to find it by that name.
void GUIStyle_InternalOnAfterDeserialize(GUIStyle* self, const Method*)
{
    ++self->afterDeserializeCalls;
}
} // namespace

// These four are reference classes without the serializable flag, and their one pointer field is
// private, so their real contents live in the native object and not in described fields. The
// constructor therefore has to run before anything reads through m_Ptr.
VANTOR_CLASS_BEGIN(AnimationCurve, "KavraEngine", "AnimationCurve", vantor::Object, kTypePublic)
VANTOR_FIELD(m_Ptr, kFieldPrivate)
VANTOR_METHOD(".ctor", (&MakeNative<AnimationCurve, ::AnimationCurve>))
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Gradient, "KavraEngine", "Gradient", vantor::Object, kTypePublic)
VANTOR_FIELD(m_Ptr, kFieldPrivate)
VANTOR_METHOD(".ctor", (&MakeNative<Gradient, ::Gradient>))
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RectOffset, "KavraEngine", "RectOffset", vantor::Object, kTypePublic)
VANTOR_FIELD(m_Ptr, kFieldPrivate)
VANTOR_METHOD(".ctor", (&MakeNative<RectOffset, ::RectOffset>))
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GUIStyle, "KavraEngine", "GUIStyle", vantor::Object, kTypePublic)
VANTOR_FIELD(m_Ptr, kFieldPrivate)
VANTOR_FIELD(afterDeserializeCalls, kFieldPrivate)
VANTOR_METHOD(".ctor", (&MakeNative<GUIStyle, ::GUIStyle>))
VANTOR_METHOD("InternalOnAfterDeserialize", &GUIStyle_InternalOnAfterDeserialize)
VANTOR_CLASS_END()

// Scripts
// ---------------------------------------------------------------------------------------------------------

VANTOR_CLASS_BEGIN(Point, "Game", "Point", vantor::ValueType, kTypePublic | kTypeSerializable)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_CLASS_END()

namespace
{
// Gives level a nonzero default, so a Settings whose constructor ran shows 3 where merely zeroed
// memory would show 0. The label and icon references are left as allocated.
void Settings_ctor(Settings* self, const Method*)
{
    self->level = 3;
}
} // namespace

// Settings is a serializable reference class with a constructor, whereas Point above is a
// serializable value type without one. EveryField uses both, singly and in arrays, so the two ways
// of nesting data are covered side by side.
VANTOR_CLASS_BEGIN(Settings, "Game", "Settings", vantor::Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(level, kFieldPublic)
VANTOR_FIELD(label, kFieldPublic)
VANTOR_FIELD(icon, kFieldPublic)
VANTOR_METHOD(".ctor", &Settings_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EveryField, "Game", "EveryField", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(b, kFieldPublic)
VANTOR_FIELD(u8, kFieldPublic)
VANTOR_FIELD(s8, kFieldPublic)
VANTOR_FIELD(i32, kFieldPublic)
VANTOR_FIELD(f, kFieldPublic)
VANTOR_FIELD(d, kFieldPublic)
VANTOR_FIELD(s, kFieldPublic)
VANTOR_FIELD(v2, kFieldPublic)
VANTOR_FIELD(v3, kFieldPublic)
VANTOR_FIELD(v4, kFieldPublic)
VANTOR_FIELD(rect, kFieldPublic)
VANTOR_FIELD(q, kFieldPublic)
VANTOR_FIELD(m, kFieldPublic)
VANTOR_FIELD(bounds, kFieldPublic)
VANTOR_FIELD(color, kFieldPublic)
VANTOR_FIELD(c32, kFieldPublic)
VANTOR_FIELD(mask, kFieldPublic)
VANTOR_FIELD(ie, kFieldPublic)
VANTOR_FIELD(be, kFieldPublic)
VANTOR_FIELD(curve, kFieldPublic)
VANTOR_FIELD(gradient, kFieldPublic)
VANTOR_FIELD(offset, kFieldPublic)
VANTOR_FIELD(style, kFieldPublic)
VANTOR_FIELD(texture, kFieldPublic)
VANTOR_FIELD(settings, kFieldPublic)
VANTOR_FIELD(point, kFieldPublic)
VANTOR_FIELD(bools, kFieldPublic)
VANTOR_FIELD(bytes, kFieldPublic)
VANTOR_FIELD(sbytes, kFieldPublic)
VANTOR_FIELD(ints, kFieldPublic)
VANTOR_FIELD(floats, kFieldPublic)
VANTOR_FIELD(doubles, kFieldPublic)
VANTOR_FIELD(strings, kFieldPublic)
VANTOR_FIELD(vectors, kFieldPublic)
VANTOR_FIELD(matrices, kFieldPublic)
VANTOR_FIELD(colors32, kFieldPublic)
VANTOR_FIELD(textures, kFieldPublic)
VANTOR_FIELD(curves, kFieldPublic)
VANTOR_FIELD(styles, kFieldPublic)
VANTOR_FIELD(settingsArray, kFieldPublic)
VANTOR_FIELD(points, kFieldPublic)
VANTOR_FIELD(shorts, kFieldPublic)
VANTOR_FIELD(longs, kFieldPublic)
VANTOR_FIELD(floatList, kFieldPublic)
VANTOR_FIELD(stringList, kFieldPublic)
VANTOR_FIELD(vectorList, kFieldPublic)
VANTOR_FIELD(textureList, kFieldPublic)
VANTOR_FIELD(settingsList, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RuleCases, "Game", "RuleCases", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(kept, kFieldPublic)
vantorBuilder.InstanceField<int32_t>("isStatic", VANTOR_OFFSETOF(Self, isStatic),
                                     kFieldPublic | vantor::kFieldStatic);
// From here the flags carry the test case, not the C++ type: kept, isStatic, readOnly and
// notSerialized are all plain int32_t members in the struct. Changing a flag changes which rule
// the field exercises even though the layout stays the same.
VANTOR_FIELD(readOnly, kFieldPublic | vantor::kFieldInitOnly)
VANTOR_FIELD(notSerialized, kFieldPublic | vantor::kFieldNotSerialized)
VANTOR_FIELD(aLong, kFieldPublic)
VANTOR_FIELD(aUInt, kFieldPublic)
VANTOR_FIELD(aShort, kFieldPublic)
VANTOR_FIELD(aChar, kFieldPublic)
VANTOR_FIELD(longArray, kFieldPublic)
VANTOR_FIELD(longList, kFieldPublic)
VANTOR_FIELD(callback, kFieldPublic)
VANTOR_FIELD(selfScript, kFieldPublic)
vantorBuilder.InstanceField<int32_t>("a.b", VANTOR_OFFSETOF(Self, dotted), kFieldPublic);
// hidden and marked are both private int32_t fields, and the SerializeField attribute after marked
// is what sets them apart. The attribute line names no field, so its position is the link: keep it
// directly below marked when adding or moving fields.
VANTOR_FIELD(hidden, kFieldPrivate)
VANTOR_FIELD(marked, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD(dictionary, kFieldPublic)
VANTOR_FIELD(longEnum, kFieldPublic)
VANTOR_FIELD(anything, kFieldPublic)
VANTOR_FIELD(longEnumList, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PrivateScript, "Game", "PrivateScript", ScriptBehaviour, kTypePublic)
VANTOR_CLASS_ATTRIBUTE(SerializePrivateVariables, nullptr)
VANTOR_FIELD(secret, kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BaseScript, "Game", "BaseScript", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(baseValue, kFieldPublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(DerivedScript, "Game", "DerivedScript", BaseScript, kTypePublic)
VANTOR_FIELD(derivedValue, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TreeNode, "Game", "TreeNode", vantor::Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_FIELD(parent, kFieldPublic)
VANTOR_FIELD(children, kFieldPublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TreeScript, "Game", "TreeScript", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(root, kFieldPublic)
VANTOR_CLASS_END()

namespace
{
// The script callbacks ignore the instance and just count, so they succeed on every call. They
// have counters separate from the child callbacks, which lets a test tell whether the outer script
// or a nested object was called.
void Script_Before(CallbackScript*, const Method*)
{
    ++g_BeforeCalls;
}
void Script_After(CallbackScript*, const Method*)
{
    ++g_AfterCalls;
}
void Child_Before(CallbackChild*, const Method*)
{
    ++g_ChildBeforeCalls;
}
void Child_After(CallbackChild*, const Method*)
{
    // The count goes up before the exception is raised, so the call is recorded although it fails.
    // If three children are read and each exception is caught by the caller, the counter rises by
    // 3.
    ++g_ChildAfterCalls;
    vantor::RaiseByName("System", "InvalidOperationException", "child callback failed");
}
void BrokenChild_ctor(BrokenChild* self, const Method*)
{
    // The value is written before the exception, so an instance kept after its failed constructor
    // holds 9, while one whose constructor was skipped does not get that value from here.
    // BrokenScript has a field named after behind the child, which shows whether processing
    // carried on past the failure.
    self->value = 9;
    vantor::RaiseByName("System", "InvalidOperationException", "broken child");
}
} // namespace

// The C++ structs CallbackChild and CallbackScript do not inherit from
// ISerializationCallbackReceiver; the relation exists in these describe blocks alone. The method
// strings must match the names in the interface's own block, since a misspelled one would not be
// caught by the C++ compiler.
VANTOR_CLASS_BEGIN(CallbackChild, "Game", "CallbackChild", vantor::Object, kTypePublic | kTypeSerializable)
VANTOR_INTERFACE(ISerializationCallbackReceiver)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_VIRTUAL_METHOD("OnBeforeSerialize", &Child_Before)
VANTOR_VIRTUAL_METHOD("OnAfterDeserialize", &Child_After)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CallbackScript, "Game", "CallbackScript", ScriptBehaviour, kTypePublic)
VANTOR_INTERFACE(ISerializationCallbackReceiver)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_FIELD(child, kFieldPublic)
VANTOR_FIELD(children, kFieldPublic)
VANTOR_FIELD(texture, kFieldPublic)
VANTOR_VIRTUAL_METHOD("OnBeforeSerialize", &Script_Before)
VANTOR_VIRTUAL_METHOD("OnAfterDeserialize", &Script_After)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BrokenChild, "Game", "BrokenChild", vantor::Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_METHOD(".ctor", &BrokenChild_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BrokenScript, "Game", "BrokenScript", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(child, kFieldPublic)
VANTOR_FIELD(after, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ReferenceScript, "Game", "ReferenceScript", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(texture, kFieldPublic)
VANTOR_FIELD(textures, kFieldPublic)
VANTOR_FIELD(style, kFieldPublic)
VANTOR_FIELD(settings, kFieldPublic)
VANTOR_FIELD(settingsArray, kFieldPublic)
VANTOR_FIELD(number, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PlainScript, "Game", "PlainScript", ScriptBehaviour, kTypePublic)
VANTOR_FIELD(number, kFieldPublic)
VANTOR_FIELD(text, kFieldPublic)
VANTOR_FIELD(position, kFieldPublic)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kEngineImage[] = {
    &EngineObject::VantorDescribe,
    &ScriptBehaviour::VantorDescribe,
    &ScriptableObject::VantorDescribe,
    &Texture2D::VantorDescribe,
    &Material::VantorDescribe,
    &SerializeField::VantorDescribe,
    &SerializePrivateVariables::VantorDescribe,
    &ISerializationCallbackReceiver::VantorDescribe,
    &Vector2::VantorDescribe,
    &Vector3::VantorDescribe,
    &Vector4::VantorDescribe,
    &Quaternion::VantorDescribe,
    &Rect::VantorDescribe,
    &Matrix4x4::VantorDescribe,
    &Bounds::VantorDescribe,
    &Color::VantorDescribe,
    &Color32::VantorDescribe,
    &LayerMask::VantorDescribe,
    &AnimationCurve::VantorDescribe,
    &Gradient::VantorDescribe,
    &RectOffset::VantorDescribe,
    &GUIStyle::VantorDescribe,
};

// Describe functions of the scripts and the types they hold. Enums go through vantor::EnumSlot
// because a C++ enum cannot have a static VantorDescribe member as the structs do.
const vantor::DescribeFn kScriptImage[] = {
    &vantor::EnumSlot<IntEnum>::VantorDescribe,
    &vantor::EnumSlot<ByteEnum>::VantorDescribe,
    &vantor::EnumSlot<LongEnum>::VantorDescribe,
    &Point::VantorDescribe,
    &Settings::VantorDescribe,
    &EveryField::VantorDescribe,
    &RuleCases::VantorDescribe,
    &PrivateScript::VantorDescribe,
    &BaseScript::VantorDescribe,
    &DerivedScript::VantorDescribe,
    &TreeNode::VantorDescribe,
    &TreeScript::VantorDescribe,
    &CallbackChild::VantorDescribe,
    &CallbackScript::VantorDescribe,
    &BrokenChild::VantorDescribe,
    &BrokenScript::VantorDescribe,
    &ReferenceScript::VantorDescribe,
    &PlainScript::VantorDescribe,
};
} // namespace

// Must run before ClassOfScript and PointRecordAtFieldTestImages, which both look images up by
// name. Images are registered with the ".dll" suffix, while those lookups leave it out, so a
// renamed image has to be changed in both places.
void RegisterFieldTestImages()
{
    vantor::RegisterImage("FieldTestEngine.dll", kEngineImage);
    vantor::RegisterImage("ManagedValues.dll", kavraengine::kEngineValueClasses);
    vantor::RegisterImage("Assembly-Fields.dll", kScriptImage);
}

ScriptingClassPtr ClassOfScript(const char* name)
{
    return ScriptingClassFromName(ScriptingFindAssemblyImage("Assembly-Fields"), "Game", name);
}

// Overwrites the image list and common classes in the shared record and does not save the previous
// contents, so whatever reads the record afterwards sees the test classes.
void PointRecordAtFieldTestImages()
{
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("FieldTestEngine"),
                     ScriptingFindAssemblyImage("Assembly-Fields")};
    CommonScriptingClasses& c = record.commonClasses;
    // Starting from a default-constructed value drops entries left from an earlier setup, so every
    // class not assigned below has its default and not a stale pointer.
    c = CommonScriptingClasses();
    // These must be the classes from this namespace, since scripts are described with them as
    // parents and field types. A class of the same name from another image would be a different
    // class, and comparisons against it would not match.
    c.engineObject = vantor::ClassOf<EngineObject>();
    c.scriptBehaviour = vantor::ClassOf<ScriptBehaviour>();
    c.scriptableObject = vantor::ClassOf<ScriptableObject>();
    c.systemObject = vantor::ClassOf<vantor::Object>();
    c.multicastDelegate = vantor::ClassOf<vantor::MulticastDelegate>();
    c.serializeField = vantor::ClassOf<SerializeField>();
    c.serializePrivateVariables = vantor::ClassOf<SerializePrivateVariables>();
    c.iSerializationCallbackReceiver = vantor::ClassOf<ISerializationCallbackReceiver>();
    ScriptingClassPtr receiver = c.iSerializationCallbackReceiver;
    // Both methods are looked up on the interface itself, not on a class that implements it. The
    // count of 0 covers managed parameters: the instance and the Method pointer in the native
    // signature are not included.
    c.iSerializationCallbackReceiver_OnBeforeSerialize =
        ScriptingFindMethod(receiver, "OnBeforeSerialize", 0);
    c.iSerializationCallbackReceiver_OnAfterDeserialize =
        ScriptingFindMethod(receiver, "OnAfterDeserialize", 0);
    c.vector2 = vantor::ClassOf<Vector2>();
    c.vector3 = vantor::ClassOf<Vector3>();
    c.vector4 = vantor::ClassOf<Vector4>();
    c.rect = vantor::ClassOf<Rect>();
    c.quaternion = vantor::ClassOf<Quaternion>();
    c.matrix4x4 = vantor::ClassOf<Matrix4x4>();
    c.bounds = vantor::ClassOf<Bounds>();
    c.color = vantor::ClassOf<Color>();
    c.color32 = vantor::ClassOf<Color32>();
    c.layerMask = vantor::ClassOf<LayerMask>();
    c.animationCurve = vantor::ClassOf<AnimationCurve>();
    c.gradient = vantor::ClassOf<Gradient>();
    c.rectOffset = vantor::ClassOf<RectOffset>();
    c.guiStyle = vantor::ClassOf<GUIStyle>();
}
} // namespace ftest

// The enum blocks stand outside ftest and use qualified names, as the VANTOR_DECLARE_ENUM lines in
// the header do. They list no enumerators, so values such as 7 for IntEnum::B come from the C++
// enum. The three underlying types are 4, 1 and 8 bytes wide, which gives the field rules
// different enum sizes to handle.
VANTOR_ENUM_BEGIN(ftest::IntEnum, "Game", "IntEnum")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(ftest::ByteEnum, "Game", "ByteEnum")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(ftest::LongEnum, "Game", "LongEnum")
VANTOR_CLASS_END()
