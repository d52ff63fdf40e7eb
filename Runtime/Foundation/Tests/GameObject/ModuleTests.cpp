/*
 * Checks process-wide engine state: the module list, the class callbacks and interfaces that
 * modules hand over, adding components on behalf of scripts, and the active color space. These
 * tests install callbacks and pointers that outlive a test body, so the shared fixture takes many
 * of them back in its teardown. Module tests start from an explicit reset, then register, then
 * look at the counts and class lookups. The segment batch tests at the end work on plain values
 * and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

using namespace gameobjecttest;

namespace
{
using TreeDouble = ComponentDouble<ClassID::Tree, Component>;

class ModuleTest : public GameObjectTest
{
protected:
    // Undoes global state before the base teardown runs, so the base never sees a player settings
    // pointer, color space callback or audio interface left by the test. State added by a new test
    // belongs here too, or it leaks into the next one.
    void TearDown() override
    {
        ResetEngineModules();
        SetIAudio(nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        GameObjectTest::TearDown();
    }
};

// At namespace scope because the registration callback is a lambda without captures and could not
// reach a local vector.
std::vector<std::string> s_Calls;

TEST_F(ModuleTest, InternalCallRegistrationFillsTheModuleListFirst)
{
    ResetEngineModules();
    s_Calls.clear();
    SetMainInternalCallRegistration([] { s_Calls.push_back("main"); });
    // Registering the internal calls also fills the module list, which the reset above had
    // emptied, and runs the main callback exactly once.
    RegisterAllInternalCalls();
    EXPECT_EQ(GetEngineModuleCount(), kEngineModuleCount);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"main"}));
    // A second registration entry point finds the list filled and must not append the modules
    // again.
    RegisterAllModuleClasses();
    EXPECT_EQ(GetEngineModuleCount(), kEngineModuleCount);
}

TEST_F(ModuleTest, ModuleListHoldsTenRecordsAtMost)
{
    ResetEngineModules();
    RegisterEngineModules();
    // The engine's modules plus these three records reach the limit exactly. The capture starts
    // afterwards, so the single expected log entry belongs to the record that no longer fits, and
    // the count stays at the limit.
    for (int i = 0; i < 3; ++i)
        RegisterModuleCallbacks(EngineModule{nullptr, nullptr});
    ScopedLogCapture capture;
    RegisterModuleCallbacks(EngineModule{nullptr, nullptr});
    EXPECT_EQ(GetEngineModuleCount(), kMaxEngineModuleCount);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(ModuleTest, ModulesEnterTheirHandedOverClasses)
{
    const EngineModuleClassList& physics = GetEngineModuleClassList(kPhysicsModule);
    EXPECT_EQ(physics.count, 23);
    // Pinning the first and last entries catches a shifted or cut list without spelling out all 23
    // IDs.
    EXPECT_EQ(physics.classIDs[0], ClassID::Rigidbody);
    EXPECT_EQ(physics.classIDs[physics.count - 1], ClassID::TerrainCollider);
    const EngineModuleClassList& ui = GetEngineModuleClassList(kUIModule);
    // The IDs are compared in stored order, which is not numeric: 225 comes before 224 and 223.
    EXPECT_EQ(std::vector<int>(ui.classIDs, ui.classIDs + ui.count), (std::vector<int>{222, 225, 224, 223}));
    int total = 0;
    for (int module = 0; module < kEngineModuleCount; ++module)
        total += GetEngineModuleClassList(module).count;
    // One term for each module, 73 classes in all. The sum notices a class that was lost or added,
    // but not one that moved between two modules.
    EXPECT_EQ(total, 6 + 8 + 23 + 2 + 16 + 14 + 4);

    ResetEngineModules();
    // Tree has to be unknown at this point, otherwise the check after registration would pass
    // without the module doing anything.
    ASSERT_FALSE(Object::IsClassRegistered(ClassID::Tree));
    SetModuleClassCallbacks(ClassID::Tree,
                            ClassCallbacks{&TreeDouble::RegisterClass, nullptr, nullptr, nullptr});
    // Static so that the lambda can return its address without a capture, and so that the object
    // is still alive when the teardown clears the audio pointer.
    static IAudio s_Audio;
    SetAudioModuleFactory([]() -> IAudio* { return &s_Audio; });
    RegisterAllModuleClasses();
    // Registration has to come first: it enters the handed-over callbacks that this call then
    // runs.
    RunClassRegisterCallbacks();
    EXPECT_TRUE(Object::IsClassRegistered(ClassID::Tree));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::Tree, ClassID::Component));
    EXPECT_EQ(GetIAudio(), &s_Audio);
    // This test supplies a factory for audio alone, so the other two interfaces stay null.
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
}

TEST_F(ModuleTest, NewGameObjectHasOneTransform)
{
    // A null name selects the default name; the "Car" case below shows that a given name is kept.
    GameObject* gameObject = CreateNewGameObject(nullptr);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "New Game Object");
    EXPECT_TRUE(gameObject->IsActiveInHierarchy());
    ASSERT_EQ(gameObject->GetComponentCount(), 1);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), ClassID::Transform);
    EXPECT_STREQ(CreateNewGameObject("Car")->GetName(), "Car");
}

// Distinct made-up addresses. The hooks below compare these pointers and do not read through them,
// so nothing has to exist there.
ScriptingObject* const kWrapper = reinterpret_cast<ScriptingObject*>(uintptr_t(0x2000));
ScriptingObject* const kBoxColliderType = reinterpret_cast<ScriptingObject*>(uintptr_t(0x3000));
ScriptingObject* const kScriptType = reinterpret_cast<ScriptingObject*>(uintptr_t(0x3100));
ScriptingObject* const kUnknownType = reinterpret_cast<ScriptingObject*>(uintptr_t(0x3200));
ScriptingClass* const kBoxColliderClass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x4000));
ScriptingClass* const kScriptClass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x4100));
ScriptingClass* const kUnknownClass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x4200));
ScriptingClass* const kBehaviourBase = reinterpret_cast<ScriptingClass*>(uintptr_t(0x4300));

// Filled by position, so the entries must follow the member order of ComponentScriptingHooks; a
// member inserted there shifts each later hook. Three types cover the outcomes: one named like an
// engine class, one deriving from the behaviour base, and one that is neither.
const ComponentScriptingHooks kHooks = {
    [](const char*) -> ScriptingClass* { return nullptr; },
    [](ScriptingClass*) { return true; },
    [](Component&, ScriptingClass*) { return true; },
    [](ScriptingClass* scriptClass) -> const char*
    {
        return scriptClass == kBoxColliderClass ? "BoxCollider"
               : scriptClass == kScriptClass    ? "Steering"
                                                : "Gizmo";
    },
    [](Object*) { return kWrapper; },
    [](ScriptingObject* type) -> ScriptingClass*
    {
        return type == kBoxColliderType ? kBoxColliderClass
               : type == kScriptType    ? kScriptClass
               : type == kUnknownType   ? kUnknownClass
                                        : nullptr;
    },
    [](ScriptingClass* scriptClass, ScriptingClass* base)
    { return scriptClass == kScriptClass && base == kBehaviourBase; },
    []() { return kBehaviourBase; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

TEST_F(ModuleTest, AddingFromScriptsReturnsWrappersOrLogsTheAddText)
{
    SetComponentScriptingHooks(&kHooks);
    GameObject* gameObject = CreateNewGameObject("Scripted");
    // The namespace prefix is accepted, and the result is the wrapper from the hook rather than
    // the component itself.
    EXPECT_EQ(AddComponentByNameForScripting(gameObject, "KavraEngine.MeshFilter"), kWrapper);

    ScopedLogCapture capture;
    EXPECT_EQ(AddComponentByNameForScripting(gameObject, "Hovercraft"), nullptr);
    EXPECT_TRUE(HasLogEntry(capture, "Can't add component because class 'Hovercraft' doesn't exist!", 38));
    EXPECT_EQ(capture.Entries().back().level, GetConsoleLevelForMode(kLogMessage));
    // Material is a known class but no component, so it gets a different text from the unknown
    // name above.
    EXPECT_EQ(AddComponentByNameForScripting(gameObject, "Material"), nullptr);
    EXPECT_TRUE(
        HasLogEntry(capture, "Can't add component because 'Material' is not derived from Component.", 38));
    // Emptied so that the zero count further down covers both successful additions by type and the
    // null type, which returns null without logging.
    capture.Clear();

    EXPECT_EQ(AddComponentByTypeForScripting(gameObject, kBoxColliderType), kWrapper);
    EXPECT_NE(gameObject->FindComponentExactClass(ClassID::BoxCollider), nullptr);
    // The class derives from the behaviour base, so a ScriptBehaviour is added instead of an
    // engine class looked up by name.
    EXPECT_EQ(AddComponentByTypeForScripting(gameObject, kScriptType), kWrapper);
    EXPECT_NE(gameObject->FindComponentExactClass(ClassID::ScriptBehaviour), nullptr);
    EXPECT_EQ(AddComponentByTypeForScripting(gameObject, nullptr), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(AddComponentByTypeForScripting(gameObject, kUnknownType), nullptr);
    EXPECT_TRUE(HasLogEntry(capture, "Can't add component because class 'Gizmo' doesn't exist!", 82));
}

class ColorSpaceTest : public ModuleTest
{
};

TEST_F(ColorSpaceTest, ActiveColorSpaceNeedsPlayerSettingsAndLinearSupport)
{
    // Without player settings there is no answer yet, which is distinct from gamma.
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    // The reader installed below ignores its argument, so an object of another class can serve as
    // the settings.
    Object* settings = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    SetColorSpaceSettingReader([](Object&) { return int(kLinearColorSpace); });
    // The setting asks for linear, but with no support query installed the result falls back to
    // gamma, just as when the query answers false.
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    SetLinearRenderingSupportQuery([] { return false; });
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    SetLinearRenderingSupportQuery([] { return true; });
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
}

TEST(SegmentBatchTest, BoundsAndSegmentBoxes)
{
    SegmentBatchElement element = {7, {0, 0, 0}, {1, 2, 3}};
    MinMaxBounds bounds = ComputeSegmentBatchBounds(&element, 1);
    EXPECT_EQ(std::vector<float>(bounds.min, bounds.min + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(bounds.max, bounds.max + 3), (std::vector<float>{1, 2, 3}));
    // Center is the midpoint and extents are half the size: from 0 to 3 on z gives 1.5 for both.
    CenterExtentBox box = SegmentBox(element);
    EXPECT_EQ(std::vector<float>(box.center, box.center + 3), (std::vector<float>{0.5f, 1, 1.5f}));
    EXPECT_EQ(std::vector<float>(box.extents, box.extents + 3), (std::vector<float>{0.5f, 1, 1.5f}));

    // Its start lies above its end on x and y, so bounds must sort the endpoints per axis.
    // Together with the first segment, y runs from min(0, -3) = -3 to max(2, -1) = 2.
    SegmentBatchElement reversed = {0, {4, -1, 2}, {2, -3, 2}};
    SegmentBatchElement both[] = {element, reversed};
    bounds = ComputeSegmentBatchBounds(both, 2);
    EXPECT_EQ(std::vector<float>(bounds.min, bounds.min + 3), (std::vector<float>{0, -3, 0}));
    EXPECT_EQ(std::vector<float>(bounds.max, bounds.max + 3), (std::vector<float>{4, 2, 3}));

    // No elements give inverted infinite bounds, the neutral start for a min/max merge. Code that
    // uses them as a real box must check for this case.
    MinMaxBounds empty = ComputeSegmentBatchBounds(nullptr, 0);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_TRUE(std::isinf(empty.min[axis]) && empty.min[axis] > 0);
        EXPECT_TRUE(std::isinf(empty.max[axis]) && empty.max[axis] < 0);
    }
}

TEST(SegmentBatchTest, OverlapIsInclusiveAndStopsAtTheFirstHit)
{
    SegmentBatchElement element = {0, {0, 0, 0}, {2, 2, 2}};
    // The segment's box spans 0 to 2 on x. This box spans 2 to 4 and shares just the face at x =
    // 2, which counts as overlap; the next spans 2.5 to 4.5 and misses.
    const CenterExtentBox touching = {{3, 1, 1}, {1, 1, 1}};
    const CenterExtentBox apart = {{3.5f, 1, 1}, {1, 1, 1}};
    EXPECT_TRUE(SegmentBoxOverlapsAny(element, &touching, 1));
    EXPECT_FALSE(SegmentBoxOverlapsAny(element, &apart, 1));
    // The miss comes first, so the search has to go on to the second box. With a count of 0 the
    // same array gives false.
    const CenterExtentBox boxes[] = {apart, touching};
    EXPECT_TRUE(SegmentBoxOverlapsAny(element, boxes, 2));
    EXPECT_FALSE(SegmentBoxOverlapsAny(element, boxes, 0));
}
} // namespace
