// The canvas callbacks reached by their registered names the way the managed wrappers reach them, over
// real canvases, renderers, groups and rect transforms and the script runtime: each result against the
// native operation, the null, destroyed and wrong-class receivers, and the vertex arrays and lists (of a
// 60-byte vertex class of a small test image) with counts past their arrays.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/RaisedException.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvasbindingstest
{
// The managed vertex record as the engine UI library lays it out: 60 bytes of fields.
struct UIVertexRecord
{
    VANTOR_DECLARE_CLASS(UIVertexRecord);
    // Field order matters as much as size: the tests write px here and read it back as position.x
    // of the native vertex.
    float px, py, pz;
    float nx, ny, nz;
    uint32_t color;
    float u0x, u0y, u1x, u1y;
    float tx, ty, tz, tw;
};
// Fifteen four-byte fields, 3 + 3 floats, one integer and 4 + 4 floats, give 60 bytes. The
// assertion compares sizes alone, so a reordering in either struct has to be matched by hand.
static_assert(sizeof(UIVertexRecord) == sizeof(UIVertex));

// Managed code knows the record as KavraEngine.UIVertex, not by its C++ name. Being a value type,
// its instances lie inline in arrays and lists, one record after another, which is what lets the
// renderer calls read them as a block of vertices.
VANTOR_CLASS_BEGIN(UIVertexRecord, "KavraEngine", "UIVertex", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(px, vantor::kFieldPublic)
VANTOR_FIELD(py, vantor::kFieldPublic)
VANTOR_FIELD(pz, vantor::kFieldPublic)
VANTOR_FIELD(nx, vantor::kFieldPublic)
VANTOR_FIELD(ny, vantor::kFieldPublic)
VANTOR_FIELD(nz, vantor::kFieldPublic)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_FIELD(u0x, vantor::kFieldPublic)
VANTOR_FIELD(u0y, vantor::kFieldPublic)
VANTOR_FIELD(u1x, vantor::kFieldPublic)
VANTOR_FIELD(u1y, vantor::kFieldPublic)
VANTOR_FIELD(tx, vantor::kFieldPublic)
VANTOR_FIELD(ty, vantor::kFieldPublic)
VANTOR_FIELD(tz, vantor::kFieldPublic)
VANTOR_FIELD(tw, vantor::kFieldPublic)
VANTOR_CLASS_END()

namespace
{
// The unnamed namespace hides the table from other translation units, yet the registration
// function below still reaches it by its qualified name.
const vantor::DescribeFn kCanvasTestImage[] = {&UIVertexRecord::VantorDescribe};
} // namespace
} // namespace canvasbindingstest

// Defined at global scope to match the declaration in the shared header, which is why the test
// namespace is closed before it and reopened after it. It has to run before the runtime reads its
// metadata, so the tests leave the call to the common start.
void RegisterCanvasBindingsTestImage()
{
    vantor::RegisterImage("CanvasBindingsTest.dll", canvasbindingstest::kCanvasTestImage);
}

namespace canvasbindingstest
{
namespace
{
using SelfFn = void (*)(ScriptingObjectPtr);
using GetIntFn = int32_t (*)(ScriptingObjectPtr);
using GetBoolFn = ScriptingBool (*)(ScriptingObjectPtr);
using GetFloatFn = float (*)(ScriptingObjectPtr);
using SetFloatFn = void (*)(ScriptingObjectPtr, float);
using GetObjectFn = ScriptingObjectPtr (*)(ScriptingObjectPtr);
using StaticObjectFn = ScriptingObjectPtr (*)();
using SetColorFn = void (*)(ScriptingObjectPtr, const ColorRGBAf*);
using GetColorFn = ColorRGBAf (*)(ScriptingObjectPtr);
using SetBoolFn = void (*)(ScriptingObjectPtr, ScriptingBool);
using SetMaterialFn = void (*)(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr);
using SetListFn = void (*)(ScriptingObjectPtr, ScriptingObjectPtr);
using SetArrayFn = void (*)(ScriptingObjectPtr, ScriptingArrayPtr, int32_t);
using GetRectFn = void (*)(ScriptingObjectPtr, Rectf*);
using GetVectorFn = void (*)(ScriptingObjectPtr, Vector2f*);
using SetVectorFn = void (*)(ScriptingObjectPtr, const Vector2f*);
using ContainsFn = ScriptingBool (*)(ScriptingObjectPtr, const Vector2f*, ScriptingObjectPtr);
using AdjustPointFn = void (*)(const Vector2f*, ScriptingObjectPtr, ScriptingObjectPtr, Vector2f*);
using AdjustRectFn = Rectf (*)(ScriptingObjectPtr, ScriptingObjectPtr);

// Each use looks the name up again and reports an unresolved one by name. Fn is taken on trust: a
// wrong alias would call the callback with the wrong arguments, so the alias list above must
// follow the native signatures.
template <class Fn> vantor::InternalCall<Fn> Call(const char* name)
{
    const void* function = vantor::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return vantor::InternalCall<Fn>(function);
}

// Prefixed("Canvas", "get_renderMode") gives "KavraEngine.Canvas::get_renderMode". The string is
// returned by value, so a caller taking c_str() from the temporary may use it only within the same
// full expression.
std::string Prefixed(const char* klass, const char* member)
{
    return std::string("KavraEngine.") + klass + "::" + member;
}

// Compares without a tolerance, since a callback should hand over the native rectangle bit for
// bit. A NaN in any field makes the result false, even for a rectangle compared with itself.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Holds no state of its own: the helpers build active objects under a canvas, make their wrappers
// and fill managed vertex containers with values that can be recognised on the native side.
class CanvasBindingsTest : public uitest::UITest
{
protected:
    void RegisterMoreClasses() override
    {
        // The base registration is kept and the scripting classes are added to it.
        // UseEngineImageForScripts later creates a ScriptManager by its class ID.
        uitest::UITest::RegisterMoreClasses();
        RegisterScriptingClasses();
    }
    void SetUp() override
    {
        // The order counts: the runtime has to be up before classes are looked up by name, and the
        // base set-up has to be done before the script manager object is created.
        StartBindingsTestRuntimeOnce();
        uitest::UITest::SetUp();
        UseEngineImageForScripts();
    }
    void TearDown() override
    {
        uitest::UITest::TearDown();
        // The global record goes after the base tear-down, in the reverse of the order in SetUp,
        // and leaves nothing for the next test to pick up.
        ClearScriptManagerRecord();
    }

    // The parent and the render mode are both set before Activate, so the canvas becomes active
    // already knowing whether it is nested and how it renders. The trailing nullptr ends the list
    // of component names.
    static UI::Canvas& MakeCanvas(const char* name, int mode, Transform* parent = nullptr)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "Canvas", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(parent, 0);
        auto* canvas = static_cast<UI::Canvas*>(gameObject->FindComponentExactClass(ClassID::Canvas));
        canvas->m_RenderMode = mode;
        gameObject->Activate();
        return *canvas;
    }
    // The component name chooses what is added and T::kClassID what is looked up, so the two must
    // mean the same class. With a mismatch the lookup would not find the component that the return
    // statement dereferences.
    template <class T> static T& MakeUnder(const char* name, const char* component, Transform& parent)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", component, nullptr);
        gameObject->GetTransform().SetParent(&parent, 0);
        gameObject->Activate();
        return *static_cast<T*>(gameObject->FindComponentExactClass(T::kClassID));
    }
    static Transform& T(Component& component) { return component.GetGameObject().GetTransform(); }
    // The tests compare wrappers by pointer, so they rely on one live object giving the same
    // wrapper each time it is asked for.
    static ScriptingObjectPtr W(Object* object) { return ScriptingWrapperForObject(object); }

    // A managed array of vertex records whose position x is the index.
    static ScriptingArrayPtr VertexArray(int length)
    {
        ScriptingArrayPtr array =
            ScriptingArrayNew(vantor::ClassOf<UIVertexRecord>(), int(sizeof(UIVertexRecord)), length);
        // With the index stored in x, a wrong count, a shifted start or a wrong stride shows up in
        // the positions read back.
        for (int i = 0; i < length; ++i)
            static_cast<UIVertexRecord*>(ScriptingArrayElementAddress(array, i, int(sizeof(UIVertexRecord))))->px =
                float(i);
        return array;
    }
    // A List<UIVertex> of count vertices (position x the index).
    static vantor::List<UIVertexRecord>* VertexList(int count)
    {
        // The list grows through its own Add, so its backing array may be longer than count. The
        // list tests depend on that difference between size and capacity.
        auto* list = vantor::List<UIVertexRecord>::New();
        for (int i = 0; i < count; ++i)
        {
            UIVertexRecord vertex{};
            vertex.px = float(i);
            vantor::List<UIVertexRecord>::Add(list, vertex, nullptr);
        }
        return list;
    }
    static std::vector<float> PositionsX(const UI::CanvasRenderer& renderer)
    {
        // Reads as many vertices as the renderer reports, so comparing the result with an expected
        // vector checks both count and order.
        std::vector<float> out;
        for (int i = 0; i < renderer.GetVertexCount(); ++i)
            out.push_back(renderer.GetVertices()[i].position.x);
        return out;
    }
};
} // namespace

TEST_F(CanvasBindingsTest, CanvasCallsAnswerWhatTheCanvasDoes)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    // The nested canvas gets a mode unlike the root's, so an answer taken from its own field would
    // be seen.
    UI::Canvas& nested = MakeCanvas("Nested", UI::kRenderModeOverlay, &T(root));
    UI::Canvas& screen = MakeCanvas("Screen", UI::kRenderModeCamera);
    // The expectations on inherited values below mean nothing unless the parent link is in place,
    // so the test stops here without it.
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    const auto renderMode = Call<GetIntFn>("KavraEngine.Canvas::get_renderMode");
    EXPECT_EQ(renderMode(W(&root)), UI::kRenderModeWorld);
    EXPECT_EQ(renderMode(W(&nested)), UI::kRenderModeWorld) << "the root's mode";
    // The canvas was set to kRenderModeCamera, so the callback reports the mode in effect rather
    // than the stored field.
    EXPECT_EQ(renderMode(W(&screen)), 0) << "a camera canvas without a camera";
    const auto isRoot = Call<GetBoolFn>("KavraEngine.Canvas::get_isRootCanvas");
    EXPECT_EQ(isRoot(W(&root)), 1);
    EXPECT_EQ(isRoot(W(&nested)), 0);

    // The scale and pixel density of a nested canvas are the root's.
    Call<SetFloatFn>("KavraEngine.Canvas::set_scaleFactor")(W(&root), 2.5f);
    // The value is written through the root and read through the nested canvas, which proves both
    // the setter and the inheritance.
    EXPECT_EQ(root.GetScaleFactor(), 2.5f);
    EXPECT_EQ(Call<GetFloatFn>("KavraEngine.Canvas::get_scaleFactor")(W(&nested)), 2.5f);
    Call<SetFloatFn>("KavraEngine.Canvas::set_referencePixelsPerUnit")(W(&root), 64.0f);
    EXPECT_EQ(Call<GetFloatFn>("KavraEngine.Canvas::get_referencePixelsPerUnit")(W(&nested)), 64.0f);
    EXPECT_EQ(Call<GetFloatFn>("KavraEngine.Canvas::get_referencePixelsPerUnit")(W(&root)),
              root.GetReferencePixelsPerUnit());
    const auto pixelPerfect = Call<GetBoolFn>("KavraEngine.Canvas::get_pixelPerfect");
    EXPECT_EQ(pixelPerfect(W(&nested)), 0);
    root.m_PixelPerfect = true;
    EXPECT_EQ(pixelPerfect(W(&nested)), ToScriptingBool(nested.IsPixelPerfect()));
    // The line above would also pass if both sides were false; this one pins the answer to 1.
    EXPECT_EQ(pixelPerfect(W(&nested)), 1);

    const auto renderOrder = Call<GetIntFn>("KavraEngine.Canvas::get_renderOrder");
    for (UI::Canvas* canvas : {&root, &screen})
        EXPECT_EQ(renderOrder(W(canvas)), UI::GetCanvasManager()->GetRenderOrder(*canvas));
    // A negative order and 32767, the top of the signed 16-bit range, show that sign and size
    // survive the return as a 32-bit integer.
    root.m_SortingOrder = -3;
    EXPECT_EQ(Call<GetIntFn>("KavraEngine.Canvas::get_sortingOrder")(W(&root)), -3);
    root.m_SortingOrder = 32767;
    EXPECT_EQ(Call<GetIntFn>("KavraEngine.Canvas::get_sortingOrder")(W(&root)), 32767);
    EXPECT_EQ(Call<GetIntFn>("KavraEngine.Canvas::get_cachedSortingLayerValue")(W(&root)),
              int32_t(root.GetCachedSortingLayerValue()));
}

TEST_F(CanvasBindingsTest, TheWorldCameraIsTheRootCanvasesCamera)
{
    const auto worldCamera = Call<GetObjectFn>("KavraEngine.Canvas::get_worldCamera");
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeCamera);
    UI::Canvas& nested = MakeCanvas("Nested", UI::kRenderModeWorld, &T(root));
    EXPECT_EQ(worldCamera(W(&root)), nullptr);
    Camera& camera = MakeCamera("Eye");
    root.m_Camera = PPtr<Camera>(&camera);
    // Without this check two null wrappers would compare equal below and the test would pass with
    // no camera found.
    ASSERT_NE(W(&camera), nullptr);
    EXPECT_EQ(worldCamera(W(&root)), W(&camera));
    EXPECT_EQ(worldCamera(W(&nested)), W(&camera));
    nested.m_Camera = PPtr<Camera>(&MakeCamera("Other"));
    EXPECT_EQ(worldCamera(W(&nested)), W(&camera)) << "a nested canvas's own camera is not asked";
    // A camera destroyed since reads as none.
    DestroyGameObjectHierarchy(camera.GetGameObject());
    // The canvas still holds its reference, but the object behind it is gone, so the script side
    // gets null and no exception.
    EXPECT_EQ(worldCamera(W(&root)), nullptr);
}

TEST_F(CanvasBindingsTest, TheDefaultMaterialsAreHandedOutAsWrappers)
{
    const auto material = Call<StaticObjectFn>("KavraEngine.Canvas::GetDefaultCanvasMaterial");
    const auto textMaterial = Call<StaticObjectFn>("KavraEngine.Canvas::GetDefaultCanvasTextMaterial");
    // Asked before a mapper is installed, the callback must return null instead of failing.
    EXPECT_EQ(material(), nullptr) << "no script mapper";
    auto* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    // Two materials are made so that the two names get separate shaders; the default and text
    // materials are later expected to differ.
    mapper->AddShader(MakeMaterial("")->GetShader()->GetInstanceID(), "UI/Default");
    mapper->AddShader(MakeMaterial("")->GetShader()->GetInstanceID(), "UI/Default Font");
    ScriptingObjectPtr made = material();
    ASSERT_NE(made, nullptr);
    // The native getter is called after the callback and must lead to the same wrapper, so
    // repeated requests share one material.
    EXPECT_EQ(made, W(UI::GetDefaultCanvasMaterial()));
    EXPECT_EQ(textMaterial(), W(UI::GetDefaultCanvasTextMaterial()));
    EXPECT_NE(textMaterial(), made);
    // The manager pointer is global state set by this test, so it is taken out again before the
    // next one.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
}

TEST_F(CanvasBindingsTest, CanvasGroupSwitchesAreRead)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    auto& group = MakeUnder<UI::CanvasGroup>("Group", "CanvasGroup", T(root));
    const auto interactable = Call<GetBoolFn>("KavraEngine.CanvasGroup::get_interactable");
    const auto blocks = Call<GetBoolFn>("KavraEngine.CanvasGroup::get_blocksRaycasts");
    const auto ignores = Call<GetBoolFn>("KavraEngine.CanvasGroup::get_ignoreParentGroups");
    // The three low bits run through all eight combinations, so a callback wired to a neighbour's
    // field fails somewhere. For bits = 5 the expected answers are interactable 1, blocks 0 and
    // ignores 1.
    for (int bits = 0; bits < 8; ++bits)
    {
        group.m_Interactable = (bits & 1) != 0;
        group.m_BlocksRaycasts = (bits & 2) != 0;
        group.m_IgnoreParentGroups = (bits & 4) != 0;
        EXPECT_EQ(interactable(W(&group)), bits & 1);
        EXPECT_EQ(blocks(W(&group)), (bits >> 1) & 1);
        EXPECT_EQ(ignores(W(&group)), (bits >> 2) & 1);
    }
}

TEST_F(CanvasBindingsTest, RendererColourMaskMaterialAndDepth)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    auto& renderer = MakeUnder<UI::CanvasRenderer>("Element", "CanvasRenderer", T(root));
    ScriptingObjectPtr self = W(&renderer);

    // Four different channel values reveal swapped channels, and all are exact in binary. The
    // setter takes the colour by pointer while the getter returns the struct by value, so the two
    // cross the boundary in different ways.
    const ColorRGBAf colour(0.25f, 0.5f, 0.75f, 0.125f);
    Call<SetColorFn>("KavraEngine.CanvasRenderer::INTERNAL_CALL_SetColor")(self, &colour);
    EXPECT_TRUE(renderer.GetColor() == colour);
    const ColorRGBAf read = Call<GetColorFn>("KavraEngine.CanvasRenderer::GetColor")(self);
    EXPECT_TRUE(read == colour);

    const auto setMask = Call<SetBoolFn>("KavraEngine.CanvasRenderer::set_isMask");
    // A script boolean can carry values other than 0 and 1. Passing 2 fails a conversion that
    // compares with 1 or keeps just the lowest bit.
    setMask(self, 2);
    EXPECT_TRUE(renderer.IsMask()) << "any non-zero value is true";
    setMask(self, 0);
    EXPECT_FALSE(renderer.IsMask());

    Kavra::Material* material = MakeMaterial("");
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    const auto setMaterial = Call<SetMaterialFn>("KavraEngine.CanvasRenderer::SetMaterial");
    setMaterial(self, W(material), W(texture));
    EXPECT_EQ(renderer.GetMaterialID(), material->GetInstanceID());
    EXPECT_EQ(renderer.GetTextureID(), texture->GetInstanceID());
    // Material and texture are independent: a null in one place clears that ID to 0 and the other
    // is still applied.
    setMaterial(self, nullptr, W(texture));
    EXPECT_EQ(renderer.GetMaterialID(), 0);
    EXPECT_EQ(renderer.GetTextureID(), texture->GetInstanceID());
    setMaterial(self, W(material), nullptr);
    EXPECT_EQ(renderer.GetMaterialID(), material->GetInstanceID());
    EXPECT_EQ(renderer.GetTextureID(), 0);
    // An object of another class in a material's place passes as none.
    setMaterial(self, W(texture), nullptr);
    // The wrong class is tolerated for an argument, in contrast to a wrong receiver, which raises.
    // The material was set just before, so the 0 is a real change.
    EXPECT_EQ(renderer.GetMaterialID(), 0);

    const auto depth = Call<GetIntFn>("KavraEngine.CanvasRenderer::get_absoluteDepth");
    EXPECT_EQ(depth(self), -1) << "before gathering";
    // The element gets vertices before Prepare, so that it has something to draw when the canvas
    // gathers its renderers and gives out depths.
    Call<SetArrayFn>("KavraEngine.CanvasRenderer::SetVerticesInternalArray")(self, VertexArray(4), 4);
    root.Prepare();
    EXPECT_EQ(depth(self), renderer.GetAbsoluteDepth());
    // Equality with the native depth alone would hold at -1 too, so the depth must also have left
    // its initial value.
    EXPECT_GE(depth(self), 0);

    Call<SelfFn>("KavraEngine.CanvasRenderer::Clear")(self);
    EXPECT_EQ(renderer.GetVertexCount(), 0);
    // Clear drops the vertices and also turns the colour set earlier back to opaque white.
    EXPECT_TRUE(renderer.GetColor() == ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(CanvasBindingsTest, VertexArraysAreReadNoFurtherThanTheirLength)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    auto& renderer = MakeUnder<UI::CanvasRenderer>("Element", "CanvasRenderer", T(root));
    ScriptingObjectPtr self = W(&renderer);
    const auto setArray = Call<SetArrayFn>("KavraEngine.CanvasRenderer::SetVerticesInternalArray");
    // The expected number is the count limited to the range from 0 to length: {8, 4} gives 4, {4,
    // 12} gives 4 and {4, -1} gives 0.
    struct Row
    {
        int length;
        int32_t count;
        int expected;
    };
    // INT_MAX is there for the arithmetic: multiplied by the 60-byte vertex size it overflows 32
    // bits, so the limit has to be applied to the count before any byte size is worked out.
    for (const Row& row : {Row{8, 4, 4}, Row{8, 8, 8}, Row{4, 12, 4}, Row{4, INT_MAX, 4}, Row{4, -1, 0},
                           Row{0, 4, 0}, Row{4, 0, 0}})
    {
        SCOPED_TRACE(std::to_string(row.length) + " " + std::to_string(row.count));
        // Emptied between rows, so vertices left by the previous row cannot satisfy this one.
        renderer.SetVertices(nullptr, 0);
        setArray(self, VertexArray(row.length), row.count);
        // A fatal check, because the loop below indexes the vertices up to the expected count.
        ASSERT_EQ(renderer.GetVertexCount(), row.expected);
        for (int i = 0; i < row.expected; ++i)
            EXPECT_EQ(renderer.GetVertices()[i].position.x, float(i));
    }
    // Null is no vertices; an array of another element size changes nothing.
    setArray(self, VertexArray(4), 4);
    // Sixteen 16-byte elements are 256 bytes, while sixteen vertices would need 960. The length
    // check alone would let this array through, so it is the element size that must refuse it.
    ScriptingArrayPtr keys = ScriptingArrayNew(vantor::ClassOf<kavraengine::Keyframe>(), 16, 16);
    setArray(self, keys, 16);
    // The four vertices set before the refused call are still there; null, in contrast, empties
    // the renderer.
    EXPECT_EQ(PositionsX(renderer), (std::vector<float>{0, 1, 2, 3}));
    setArray(self, nullptr, 4);
    EXPECT_EQ(renderer.GetVertexCount(), 0);
}

TEST_F(CanvasBindingsTest, VertexListsAreReadNoFurtherThanTheirBackingArray)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    auto& renderer = MakeUnder<UI::CanvasRenderer>("Element", "CanvasRenderer", T(root));
    ScriptingObjectPtr self = W(&renderer);
    const auto setList = Call<SetListFn>("KavraEngine.CanvasRenderer::SetVerticesInternal");

    vantor::List<UIVertexRecord>* list = VertexList(6);
    // The list's size is tampered with below, so the test first makes sure that the backing array
    // really holds the six vertices.
    ASSERT_GE(list->_items->Count(), 6);
    setList(self, list);
    EXPECT_EQ(PositionsX(renderer), (std::vector<float>{0, 1, 2, 3, 4, 5}));

    // The count of a list whose count runs past its backing array is cut to the array.
    const int32_t capacity = list->_items->Count();
    // Writing _size directly makes a state the list's own methods would not produce, with a count
    // 100 beyond the storage. Slots from 6 up to the capacity were never filled by the test, so
    // just the count is checked afterwards.
    list->_size = capacity + 100;
    setList(self, list);
    EXPECT_EQ(renderer.GetVertexCount(), capacity);
    // A negative size counts as an empty list, not as a huge unsigned number.
    list->_size = -1;
    setList(self, list);
    EXPECT_EQ(renderer.GetVertexCount(), 0);

    setList(self, VertexList(3));
    EXPECT_EQ(PositionsX(renderer), (std::vector<float>{0, 1, 2}));
    setList(self, VertexList(0));
    EXPECT_EQ(renderer.GetVertexCount(), 0);
    // Two vertices go in first, so the zero after the null list is a change and not what the empty
    // list left behind.
    setList(self, VertexList(2));
    setList(self, nullptr);
    EXPECT_EQ(renderer.GetVertexCount(), 0);
}

TEST_F(CanvasBindingsTest, RectTransformValuesCrossByPointer)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    UI::RectTransform& rect = MakeRect("Child", root.GetRectTransform());
    ScriptingObjectPtr self = W(&rect);
    // Ties the property name used to build both callback names to the native getter that gives an
    // independent reading.
    struct Pair
    {
        const char* name;
        const Vector2f& (UI::RectTransform::*get)() const;
        Vector2f value;
    };
    // The five values all differ, so a callback wired to another property's field would be
    // noticed.
    const Pair pairs[] = {
        {"anchorMin", &UI::RectTransform::GetAnchorMin, Vector2f(0.25f, 0.125f)},
        {"anchorMax", &UI::RectTransform::GetAnchorMax, Vector2f(0.75f, 0.875f)},
        {"anchoredPosition", &UI::RectTransform::GetAnchoredPosition, Vector2f(12.0f, -7.0f)},
        {"sizeDelta", &UI::RectTransform::GetSizeDelta, Vector2f(40.0f, 30.0f)},
        {"pivot", &UI::RectTransform::GetPivot, Vector2f(0.0f, 1.0f)},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.name);
        // The temporary strings live until the end of this statement, long enough for the lookup.
        // What is kept is the resolved function, not the name.
        const auto set = Call<SetVectorFn>(Prefixed("RectTransform", (std::string("INTERNAL_set_") + pair.name).c_str()).c_str());
        const auto get = Call<GetVectorFn>(Prefixed("RectTransform", (std::string("INTERNAL_get_") + pair.name).c_str()).c_str());
        set(self, &pair.value);
        EXPECT_EQ((rect.*pair.get)(), pair.value);
        // No pair uses (-1, -1), so a getter that writes nothing through the pointer fails the
        // comparison.
        Vector2f read(-1.0f, -1.0f);
        get(self, &read);
        EXPECT_EQ(read, pair.value);
        // Not a number is refused and the old value kept.
        const Vector2f bad(nan, 1.0f);
        set(self, &bad);
        // One NaN component rejects the whole vector: anchorMin stays (0.25, 0.125) and does not
        // become a mix with the new y of 1.
        EXPECT_EQ((rect.*pair.get)(), pair.value);
    }
    Rectf read{};
    Call<GetRectFn>("KavraEngine.RectTransform::INTERNAL_get_rect")(self, &read);
    EXPECT_TRUE(SameRect(read, rect.GetRect()));
    // The rectangle started zeroed, so a positive width shows that real values arrived.
    EXPECT_GT(read.width, 0.0f);
}

TEST_F(CanvasBindingsTest, RectTransformUtilityTakesNullObjects)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeOverlay);
    UI::RectTransform& rect = MakeRect("Child", root.GetRectTransform());
    rect.SetSizeDelta(Vector2f(20.0f, 10.0f));
    // The fractional position gives the pixel adjustment something to round; on whole pixels,
    // adjusted and unadjusted results could coincide.
    rect.SetAnchoredPosition(Vector2f(3.3f, 4.6f));
    const auto contains =
        Call<ContainsFn>("KavraEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint");
    for (const Vector2f& point : {Vector2f(0.0f, 0.0f), Vector2f(1e6f, 0.0f), Vector2f(-1e9f, 5.0f)})
    {
        // A null rectangle counts as containing the point, however far away it lies, so these
        // calls expect 1 and no exception.
        EXPECT_EQ(contains(nullptr, &point, nullptr), 1);
        EXPECT_EQ(contains(W(&rect), &point, nullptr),
                  ToScriptingBool(UI::RectTransformUtility::RectangleContainsScreenPoint(point, &rect, nullptr)));
    }

    const auto adjustPoint = Call<AdjustPointFn>("KavraEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint");
    const Vector2f point(1.3f, 2.7f);
    // Starts at a value unlike the input, so the unchanged point expected next must have been
    // written by the callback.
    Vector2f out(-1.0f, -1.0f);
    adjustPoint(&point, nullptr, nullptr, &out);
    EXPECT_EQ(out, point);
    // The point callback takes the element before the canvas, in the same order as the native
    // function it is compared with.
    adjustPoint(&point, W(&rect), W(&root), &out);
    EXPECT_EQ(out, UI::RectTransformUtility::PixelAdjustPoint(point, &rect, &root));

    const auto adjustRect = Call<AdjustRectFn>("KavraEngine.RectTransformUtility::PixelAdjustRect");
    // Null means different things by position: without an element the result is an empty
    // rectangle, without a canvas it is the element's own rectangle, unadjusted.
    EXPECT_TRUE(SameRect(adjustRect(nullptr, W(&root)), Rectf{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SameRect(adjustRect(W(&rect), W(&root)), UI::RectTransformUtility::PixelAdjustRect(&rect, &root)));
    EXPECT_TRUE(SameRect(adjustRect(W(&rect), nullptr), rect.GetRect()));
}

TEST_F(CanvasBindingsTest, ANullDestroyedOrForeignReceiverRaisesAndChangesNothing)
{
    UI::Canvas& root = MakeCanvas("Root", UI::kRenderModeWorld);
    auto& renderer = MakeUnder<UI::CanvasRenderer>("Element", "CanvasRenderer", T(root));
    auto& group = MakeUnder<UI::CanvasGroup>("Group", "CanvasGroup", T(root));
    UI::RectTransform& rect = MakeRect("Child", root.GetRectTransform());
    const ColorRGBAf colour(0.5f, 0.5f, 0.5f, 0.5f);
    const Vector2f value(0.5f, 0.5f);
    Rectf rectOut{};
    Vector2f vectorOut;
    // The class name is the key under which the wrong-class and destroyed receivers are looked up
    // later, so it must match a key of both maps.
    struct Row
    {
        const char* klass;
        std::function<void(ScriptingObjectPtr)> call;
    };
    // Setters are given values unlike the current state, such as a scale of 9 or a mask of 1, so a
    // write that slips through is caught by the comparisons after the loop.
    const std::vector<Row> rows = {
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetIntFn>("KavraEngine.Canvas::get_renderMode")(s); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.Canvas::get_isRootCanvas")(s); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetObjectFn>("KavraEngine.Canvas::get_worldCamera")(s); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetFloatFn>("KavraEngine.Canvas::get_scaleFactor")(s); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.Canvas::set_scaleFactor")(s, 9.0f); }},
        {"Canvas",
         [](ScriptingObjectPtr s) { Call<GetFloatFn>("KavraEngine.Canvas::get_referencePixelsPerUnit")(s); }},
        {"Canvas",
         [](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.Canvas::set_referencePixelsPerUnit")(s, 9.0f); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.Canvas::get_pixelPerfect")(s); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetIntFn>("KavraEngine.Canvas::get_renderOrder")(s); }},
        {"Canvas", [](ScriptingObjectPtr s) { Call<GetIntFn>("KavraEngine.Canvas::get_sortingOrder")(s); }},
        {"Canvas",
         [](ScriptingObjectPtr s) { Call<GetIntFn>("KavraEngine.Canvas::get_cachedSortingLayerValue")(s); }},
        {"CanvasGroup", [](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.CanvasGroup::get_interactable")(s); }},
        {"CanvasGroup",
         [](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.CanvasGroup::get_blocksRaycasts")(s); }},
        {"CanvasGroup",
         [](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.CanvasGroup::get_ignoreParentGroups")(s); }},
        {"CanvasRenderer", [&](ScriptingObjectPtr s)
         { Call<SetColorFn>("KavraEngine.CanvasRenderer::INTERNAL_CALL_SetColor")(s, &colour); }},
        {"CanvasRenderer", [](ScriptingObjectPtr s) { Call<GetColorFn>("KavraEngine.CanvasRenderer::GetColor")(s); }},
        {"CanvasRenderer", [](ScriptingObjectPtr s) { Call<SetBoolFn>("KavraEngine.CanvasRenderer::set_isMask")(s, 1); }},
        {"CanvasRenderer", [](ScriptingObjectPtr s)
         { Call<SetMaterialFn>("KavraEngine.CanvasRenderer::SetMaterial")(s, nullptr, nullptr); }},
        {"CanvasRenderer", [](ScriptingObjectPtr s)
         { Call<SetListFn>("KavraEngine.CanvasRenderer::SetVerticesInternal")(s, nullptr); }},
        {"CanvasRenderer", [](ScriptingObjectPtr s)
         { Call<SetArrayFn>("KavraEngine.CanvasRenderer::SetVerticesInternalArray")(s, nullptr, 0); }},
        {"CanvasRenderer", [](ScriptingObjectPtr s) { Call<SelfFn>("KavraEngine.CanvasRenderer::Clear")(s); }},
        {"CanvasRenderer",
         [](ScriptingObjectPtr s) { Call<GetIntFn>("KavraEngine.CanvasRenderer::get_absoluteDepth")(s); }},
        {"RectTransform", [&](ScriptingObjectPtr s)
         { Call<GetRectFn>("KavraEngine.RectTransform::INTERNAL_get_rect")(s, &rectOut); }},
    };
    std::vector<Row> all = rows;
    for (const char* name : {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"})
    {
        const std::string get = Prefixed("RectTransform", (std::string("INTERNAL_get_") + name).c_str());
        const std::string set = Prefixed("RectTransform", (std::string("INTERNAL_set_") + name).c_str());
        // The name strings end with this loop iteration, so they are captured by value. The
        // vectors are captured by reference, as they live until the end of the test.
        all.push_back({"RectTransform", [&, get](ScriptingObjectPtr s) { Call<GetVectorFn>(get.c_str())(s, &vectorOut); }});
        all.push_back({"RectTransform", [&, set](ScriptingObjectPtr s) { Call<SetVectorFn>(set.c_str())(s, &value); }});
    }
    // The 23 rows above plus a getter and a setter for five properties make 33. A new callback has
    // to be added to this number as well.
    EXPECT_EQ(all.size(), 33u);

    // A plain transform stands for every foreign class (a rect transform is a transform, not the reverse).
    GameObject* plain = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
    // Each receiver here is live and wrapped, so the class is the one reason left for the call to
    // raise.
    const std::map<std::string, ScriptingObjectPtr> foreign = {
        {"Canvas", W(&group)}, {"CanvasGroup", W(&renderer)}, {"CanvasRenderer", W(&root)},
        {"RectTransform", W(&plain->GetTransform())}};
    // Scale and pivot are noted before the calls; colour and mask are compared with their initial
    // white and false instead.
    const float scale = root.GetScaleFactor();
    const Vector2f pivot = rect.GetPivot();
    for (const Row& row : all)
    {
        SCOPED_TRACE(row.klass);
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(nullptr); }).className, "NullReferenceException");
        // A wrong class raises the same exception as null, so scripts see a foreign receiver as a
        // missing one.
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(foreign.at(row.klass)); }).className,
                  "NullReferenceException");
    }
    EXPECT_EQ(root.GetScaleFactor(), scale);
    EXPECT_TRUE(renderer.GetColor() == ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(renderer.IsMask());
    EXPECT_EQ(rect.GetPivot(), pivot);

    // Destroyed since the wrappers were made.
    const std::map<std::string, ScriptingObjectPtr> stale = {
        {"Canvas", W(&root)}, {"CanvasGroup", W(&group)}, {"CanvasRenderer", W(&renderer)}, {"RectTransform", W(&rect)}};
    // The element, the group and the rect are children of the root, so destroying its hierarchy
    // ends all four receivers at once.
    DestroyGameObjectHierarchy(root.GetGameObject());
    for (const Row& row : all)
    {
        SCOPED_TRACE(row.klass);
        // The wrapper pointers are still non-null, so it is the lost native object that each
        // callback has to notice.
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(stale.at(row.klass)); }).className, "NullReferenceException");
    }
}
} // namespace canvasbindingstest
