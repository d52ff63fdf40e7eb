#pragma once

// Test images of script field serialization: "FieldTestEngine.dll" stands in for the engine classes the
// converter rows compare against (namespace "KavraEngine"), "ManagedValues.dll" holds the managed
// engine value classes, and "Assembly-Fields.dll" holds the scripts (namespace "Game").

#include <atomic>

#include "Managed/KavraEngine/EngineValueClasses.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace ftest
{
using vantor::ArrayOf;
using vantor::List;
using vantor::ManagedString;
using vantor::Ref;

// Engine stand-ins.
struct EngineObject : vantor::Object
{
    VANTOR_DECLARE_CLASS(EngineObject);
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
struct ScriptBehaviour : EngineObject
{
    VANTOR_DECLARE_CLASS(ScriptBehaviour);
};
struct ScriptableObject : EngineObject
{
    VANTOR_DECLARE_CLASS(ScriptableObject);
};
struct Texture2D : EngineObject
{
    VANTOR_DECLARE_CLASS(Texture2D);
};
struct Material : EngineObject
{
    VANTOR_DECLARE_CLASS(Material);
};
struct SerializeField : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializeField);
};
struct SerializePrivateVariables : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializePrivateVariables);
};
struct ISerializationCallbackReceiver : vantor::Object
{
    VANTOR_DECLARE_CLASS(ISerializationCallbackReceiver);
};

struct Vector2
{
    VANTOR_DECLARE_CLASS(Vector2);
    float x, y;
};
struct Vector3
{
    VANTOR_DECLARE_CLASS(Vector3);
    float x, y, z;
};
struct Vector4
{
    VANTOR_DECLARE_CLASS(Vector4);
    float x, y, z, w;
};
struct Quaternion
{
    VANTOR_DECLARE_CLASS(Quaternion);
    float x, y, z, w;
};
struct Rect
{
    VANTOR_DECLARE_CLASS(Rect);
    float x, y, width, height;
};
// Column by column: m[r + 4 c] is row r, column c.
struct Matrix4x4
{
    VANTOR_DECLARE_CLASS(Matrix4x4);
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    float& At(int row, int column) { return (&m00)[row + 4 * column]; }
};
struct Bounds
{
    VANTOR_DECLARE_CLASS(Bounds);
    Vector3 m_Center;
    Vector3 m_Extents;
};
struct Color
{
    VANTOR_DECLARE_CLASS(Color);
    float r, g, b, a;
};
struct Color32
{
    VANTOR_DECLARE_CLASS(Color32);
    uint8_t r, g, b, a;
};
struct LayerMask
{
    VANTOR_DECLARE_CLASS(LayerMask);
    int32_t m_Mask;
};

// Native pointer first, like the engine's managed value classes. The native objects live in a pool that
// the process keeps (tests never wait for finalisers); GUIStyle counts its after-read calls.
struct AnimationCurve : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnimationCurve);
    void* m_Ptr;
};
struct Gradient : vantor::Object
{
    VANTOR_DECLARE_CLASS(Gradient);
    void* m_Ptr;
};
struct RectOffset : vantor::Object
{
    VANTOR_DECLARE_CLASS(RectOffset);
    void* m_Ptr;
};
struct GUIStyle : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIStyle);
    void* m_Ptr;
    int32_t afterDeserializeCalls;
};

// Scripts and their serializable classes.
enum class IntEnum : int32_t
{
    A = 0,
    B = 7,
};
enum class ByteEnum : uint8_t
{
    A = 0,
    B = 3,
};
enum class LongEnum : int64_t
{
    A = 0,
};

struct Point
{
    VANTOR_DECLARE_CLASS(Point);
    float x;
    int32_t y;
};

struct Settings : vantor::Object
{
    VANTOR_DECLARE_CLASS(Settings);
    int32_t level;
    Ref<ManagedString> label;
    Ref<Texture2D> icon;
};

// Every converter row, and arrays and lists of them.
struct EveryField : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EveryField);
    bool b;
    uint8_t u8;
    int8_t s8;
    int32_t i32;
    float f;
    double d;
    Ref<ManagedString> s;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Rect rect;
    Quaternion q;
    Matrix4x4 m;
    Bounds bounds;
    Color color;
    Color32 c32;
    LayerMask mask;
    IntEnum ie;
    ByteEnum be;
    Ref<AnimationCurve> curve;
    Ref<Gradient> gradient;
    Ref<RectOffset> offset;
    Ref<GUIStyle> style;
    Ref<Texture2D> texture;
    Ref<Settings> settings;
    Point point;
    Ref<ArrayOf<bool>> bools;
    Ref<ArrayOf<uint8_t>> bytes;
    Ref<ArrayOf<int8_t>> sbytes;
    Ref<ArrayOf<int32_t>> ints;
    Ref<ArrayOf<float>> floats;
    Ref<ArrayOf<double>> doubles;
    Ref<ArrayOf<Ref<ManagedString>>> strings;
    Ref<ArrayOf<Vector3>> vectors;
    Ref<ArrayOf<Matrix4x4>> matrices;
    Ref<ArrayOf<Color32>> colors32;
    Ref<ArrayOf<Ref<Texture2D>>> textures;
    Ref<ArrayOf<Ref<AnimationCurve>>> curves;
    Ref<ArrayOf<Ref<GUIStyle>>> styles;
    Ref<ArrayOf<Ref<Settings>>> settingsArray;
    Ref<ArrayOf<Point>> points;
    Ref<List<int16_t>> shorts;
    Ref<List<int64_t>> longs;
    Ref<List<float>> floatList;
    Ref<List<Ref<ManagedString>>> stringList;
    Ref<List<Vector2>> vectorList;
    Ref<List<Ref<Texture2D>>> textureList;
    Ref<List<Ref<Settings>>> settingsList;
};

// One field per field rule.
struct RuleCases : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RuleCases);
    int32_t kept;
    int32_t isStatic; // registered static
    int32_t readOnly;
    int32_t notSerialized;
    int64_t aLong;
    uint32_t aUInt;
    int16_t aShort;
    char16_t aChar;
    Ref<ArrayOf<int64_t>> longArray;
    Ref<List<int64_t>> longList;
    Ref<vantor::Action> callback;
    Ref<RuleCases> selfScript; // an engine object: stored as a reference
    int32_t dotted;            // registered as "a.b"
    int32_t hidden;
    int32_t marked;
    Ref<vantor::Dictionary<int32_t, int32_t>> dictionary;
    LongEnum longEnum;
    Ref<vantor::Object> anything;
    Ref<List<LongEnum>> longEnumList;
};

struct PrivateScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PrivateScript);
    int32_t secret;
};

struct BaseScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BaseScript);
    int32_t baseValue;
};
struct DerivedScript : BaseScript
{
    VANTOR_DECLARE_CLASS(DerivedScript);
    int32_t derivedValue;
};

// Refers to itself through a field (never stored) and through a list (stored down to the depth limit).
struct TreeNode : vantor::Object
{
    VANTOR_DECLARE_CLASS(TreeNode);
    int32_t value;
    Ref<TreeNode> parent;
    Ref<List<Ref<TreeNode>>> children;
};
struct TreeScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TreeScript);
    Ref<TreeNode> root;
};

struct CallbackChild : vantor::Object
{
    VANTOR_DECLARE_CLASS(CallbackChild);
    int32_t value;
};
struct CallbackScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CallbackScript);
    int32_t value;
    Ref<CallbackChild> child;
    Ref<ArrayOf<Ref<CallbackChild>>> children;
    Ref<Texture2D> texture;
};

// Its constructor raises after setting its value.
struct BrokenChild : vantor::Object
{
    VANTOR_DECLARE_CLASS(BrokenChild);
    int32_t value;
};
struct BrokenScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BrokenScript);
    Ref<BrokenChild> child;
    int32_t after;
};

struct ReferenceScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ReferenceScript);
    Ref<Texture2D> texture;
    Ref<ArrayOf<Ref<Texture2D>>> textures;
    Ref<GUIStyle> style;
    Ref<Settings> settings;
    Ref<ArrayOf<Ref<Settings>>> settingsArray;
    int32_t number;
};

struct PlainScript : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PlainScript);
    int32_t number;
    Ref<ManagedString> text;
    Vector3 position;
};

// Calls of OnBeforeSerialize and OnAfterDeserialize on script and child instances.
extern std::atomic<int> g_BeforeCalls;
extern std::atomic<int> g_AfterCalls;
extern std::atomic<int> g_ChildBeforeCalls;
extern std::atomic<int> g_ChildAfterCalls;

void RegisterFieldTestImages();
// Points the script manager record at the images and fills the common classes the serializer reads.
void PointRecordAtFieldTestImages();
ScriptingClassPtr ClassOfScript(const char* name);
} // namespace ftest

VANTOR_DECLARE_ENUM(ftest::IntEnum);
VANTOR_DECLARE_ENUM(ftest::ByteEnum);
VANTOR_DECLARE_ENUM(ftest::LongEnum);
