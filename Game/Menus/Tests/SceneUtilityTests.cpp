// The object utilities on a small car-like tree with an inactive branch: the child search's order, its
// exclusion and case rules, the layer setters by name and by number, an unknown layer name, and the
// anchor set's instance.

#include <string>
#include <vector>

#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace sceneutilitytest
{
namespace
{
namespace ke = kavraengine;
using game::ChildSearch;
using game::LayerUtil;
using servicestest::S;

// The tests build a small tree of native objects, hand its managed wrappers to the search and
// layer utilities, and check the outcome as names or on the native objects. SetUp registers the
// layer name and makes the tree afresh for each test, with one branch inactive. The searches skip
// that branch while the layer setters reach it, so the fixture keeps its own lookup that ignores
// the active state. The anchor test works on a static instance instead and clears it before and
// after.
constexpr int kCarLayer = 9;
constexpr const char* kCarLayerName = "MenuTestCar";

class SceneUtilityTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The setters that take a name need it known to the engine, so it is registered before any
        // test body runs.
        RegisterDefaultLayer(kCarLayer, kCarLayerName);
        // Car { Body_Main { Wheel_FL, Wheel_FR_Brake }, Spare (inactive) { Wheel_Spare }, Wheel_RL }
        car = &MakeObject("Car");
        ::GameObject& body = Child(*car, "Body_Main");
        Child(body, "Wheel_FL");
        Child(body, "Wheel_FR_Brake");
        ::GameObject& spare = Child(*car, "Spare");
        Child(spare, "Wheel_Spare");
        // Only the parent is switched off. Wheel_Spare is never deactivated itself, so a search
        // that skips it must judge by the whole chain of parents.
        spare.Deactivate();
        // Added after the inactive branch, so a walk that stopped there would miss it.
        Child(*car, "Wheel_RL");
    }
    ::GameObject& Child(::GameObject& parent, const char* name)
    {
        ::GameObject& child = MakeObject(name);
        // Children keep the order in which they are attached here, and the expected search results
        // depend on that order.
        child.GetTransform().SetParent(&parent.GetTransform());
        return child;
    }
    static ke::GameObject* Managed(::GameObject& object)
    {
        // The cast is unchecked, so the wrapper must really be of this type; a Transform goes
        // through ManagedTransform.
        return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&object));
    }
    static ke::Transform* ManagedTransform(::GameObject& object)
    {
        return static_cast<ke::Transform*>(ScriptingWrapperForObject(&object.GetTransform()));
    }
    static std::string NameOf(ke::Transform* transform)
    {
        // A missing match becomes a text, so the case tables can expect it like any other name.
        return transform == nullptr ? "(null)" : servicestest::Utf8(transform->get_name());
    }
    std::vector<std::string> AllNamed(const char* part)
    {
        vantor::Ref<ChildSearch::TransformList> found(ChildSearch::FindAllByName(Managed(*car), S(part)));
        std::vector<std::string> names;
        // Bounded by _size, as the array behind a list can be longer than the number of entries in
        // use.
        for (int32_t i = 0; i < found->_size; ++i)
            names.push_back(NameOf((*found->_items)[i].Get()));
        return names;
    }
    ::GameObject* Find(const char* name)
    {
        Transform* found = FindDescendant(car->GetTransform(), name);
        return found != nullptr ? &found->GetGameObject() : nullptr;
    }
    // Matches the exact name, parent before children, and also finds inactive objects, which the
    // layer checks on Spare and Wheel_Spare need. It answers null for an unknown name, and callers
    // that dereference the result must pass one from the tree.
    static Transform* FindDescendant(Transform& from, const char* name)
    {
        if (from.GetGameObject().GetName() == std::string(name))
            return &from;
        for (size_t i = 0; i < from.GetChildrenCount(); ++i)
            if (Transform* found = FindDescendant(from.GetChild(i), name))
                return found;
        return nullptr;
    }

    ::GameObject* car = nullptr;
};

TEST_F(SceneUtilityTest, FindAllByNameWalksTheActiveObjectsRootFirstThenDepthFirst)
{
    EXPECT_EQ(AllNamed("Wheel"), (std::vector<std::string>{"Wheel_FL", "Wheel_FR_Brake", "Wheel_RL"}));
    // The empty text is part of every name, so this lists the complete walk: Body_Main's children
    // come before its sibling Wheel_RL.
    EXPECT_EQ(AllNamed(""),
              (std::vector<std::string>{"Car", "Body_Main", "Wheel_FL", "Wheel_FR_Brake", "Wheel_RL"}));
    // Two names contain this text, Spare and Wheel_Spare, and both lie in the inactive branch.
    EXPECT_EQ(AllNamed("Spare"), std::vector<std::string>{});
    EXPECT_EQ(AllNamed("wheel"), std::vector<std::string>{});
}

TEST_F(SceneUtilityTest, FindFirstTakesTheFirstMatchAndSkipsExcludedNames)
{
    struct Case
    {
        const char* part;
        const char* excluded;
        const char* expected;
    };
    // The exclusion is also a case-sensitive part of the name: FL rejects Wheel_FL and the next
    // match wins, while brake rejects nothing. An underscore occurs in every wheel's name, so
    // nothing is left.
    const Case cases[] = {
        {"", nullptr, "Car"},
        {"Wheel", nullptr, "Wheel_FL"},
        {"Wheel", "FL", "Wheel_FR_Brake"},
        {"Wheel_F", "Brake", "Wheel_FL"},
        {"Wheel", "_", "(null)"},
        {"Wheel", "brake", "Wheel_FL"},
        {"Body", "Main", "(null)"},
        {"Spare", nullptr, "(null)"},
    };
    for (const Case& c : cases)
    {
        ke::Transform* found =
            c.excluded == nullptr
                ? ChildSearch::FindFirstByName(Managed(*car), S(c.part))
                : ChildSearch::FindFirstByNameExcluding(Managed(*car), S(c.part), S(c.excluded));
        EXPECT_EQ(NameOf(found), c.expected) << c.part << " / " << (c.excluded ? c.excluded : "-");
    }
    // A null object finds nothing.
    EXPECT_EQ(ChildSearch::FindFirstByName(nullptr, S("Car")), nullptr);
    vantor::Ref<ChildSearch::TransformList> none(ChildSearch::FindAllByName(nullptr, S("Car")));
    // The list is empty, not null, so a caller can loop over it without a check.
    EXPECT_EQ(none->_size, 0);
}

TEST_F(SceneUtilityTest, LayersByNameReachTheWholeSubtreeAndByNumberSpareTheRoot)
{
    LayerUtil::SetLayerRecursively(ManagedTransform(*car), S(kCarLayerName));
    for (const char* name :
         {"Car", "Body_Main", "Wheel_FL", "Wheel_FR_Brake", "Spare", "Wheel_Spare", "Wheel_RL"})
        EXPECT_EQ(Find(name)->GetLayer(), uint32_t(kCarLayer)) << name;
    // The number 0 differs from the layer just set, so the root keeping 9 while its descendants
    // drop to 0 shows exactly where this setter begins.
    LayerUtil::SetLayerRecursivelyById(ManagedTransform(*car), 0);
    EXPECT_EQ(car->GetLayer(), uint32_t(kCarLayer));
    for (const char* name : {"Body_Main", "Wheel_FL", "Spare", "Wheel_Spare"})
        EXPECT_EQ(Find(name)->GetLayer(), 0u) << name;
    // A leaf has no children: nothing changes.
    ::GameObject* leaf = Find("Wheel_FL");
    // Layer 3 is neither the default nor the 7 passed next, so any write to the leaf would show.
    leaf->SetLayer(3);
    LayerUtil::SetLayerRecursivelyById(ManagedTransform(*leaf), 7);
    EXPECT_EQ(leaf->GetLayer(), 3u);
    // One object by a component of it.
    LayerUtil::SetLayer(ManagedTransform(*leaf), S(kCarLayerName));
    EXPECT_EQ(leaf->GetLayer(), uint32_t(kCarLayer));
}

TEST_F(SceneUtilityTest, AnUnknownLayerNameIsRefusedByTheEngineAndChangesNothing)
{
    ScopedLogCapture log;
    LayerUtil::SetLayerRecursively(ManagedTransform(*car), S("No Such Layer"));
    EXPECT_EQ(car->GetLayer(), 0u);
    EXPECT_EQ(Find("Wheel_RL")->GetLayer(), 0u);
    // The name leads to a layer number outside the permitted range, and the engine's own message
    // quoting that range is the evidence of the refusal.
    EXPECT_NE(log.All().find("[0...31]"), std::string::npos);
}

TEST_F(SceneUtilityTest, TheLastAnchorSetToWakeIsTheInstance)
{
    game::UiAnchorSet::instance = nullptr;
    // Adding the component already wakes it, so the instance is set before the next line runs.
    game::UiAnchorSet* first = AddBehaviour<game::UiAnchorSet>(MakeObject("Anchors"));
    first->anchor3 = ManagedTransform(*car);
    EXPECT_EQ(game::UiAnchorSet::instance.Get(), first);
    EXPECT_EQ(first->GetAnchor3(), ManagedTransform(*car));
    EXPECT_EQ(first->GetAnchor1(), nullptr);
    game::UiAnchorSet* second = AddBehaviour<game::UiAnchorSet>(MakeObject("More anchors"));
    EXPECT_EQ(game::UiAnchorSet::instance.Get(), second);
    // The static outlives the test, so it is cleared here to keep later readers from getting an
    // object of this scene.
    game::UiAnchorSet::instance = nullptr;
}
} // namespace
} // namespace sceneutilitytest
