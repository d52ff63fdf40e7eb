// The 3D option selector over prefabs built in code: the button's label and highlight, the rows stepped
// by their own z scale with the current option marked, the frame's end marker after the last row, the
// move clamps, confirm, a second open without confirming, and the failures (no list, a missing prefab).

#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/OptionSelector3D.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Text/TextMesh.h"

namespace optionselector3dtest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using racetest::MakeChild;
using racetest::RaisedBy;
using racetest::WrapperOf;
using servicestest::S;
using vantor::Ref;
using OptionSelector3D = game::OptionSelector3D;

class OptionSelector3DTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        AddResource(t::kSelectorButtonPrefab, Prefab("ButtonPrefab", {t::kSelectorLabelChild, t::kSelectorHighlightChild}));
        ::GameObject& framePrefab = Prefab("FramePrefab", {t::kSelectorFrameEndChild, "Back"});
        AddResource(t::kSelectorFramePrefab, framePrefab);
        ::GameObject& rowPrefab =
            Prefab("RowPrefab", {t::kSelectorLabelChild, t::kSelectorHighlightChild, t::kSelectorCurrentMarkChild});
        rowPrefab.GetTransform().SetLocalScale(Vector3f(1, 1, 2));
        AddResource(t::kSelectorRowPrefab, rowPrefab);
    }
    // A prefab far from the scene: a root with children of the names, each with a text mesh when it is
    // the label and a mesh renderer otherwise.
    ::GameObject& Prefab(const char* name, std::initializer_list<const char*> children)
    {
        ::GameObject& root = MakeChild(name, nullptr, Vector3f(500, 500, 500));
        for (const char* child : children)
        {
            if (std::string(child) == t::kSelectorLabelChild)
                MakeChild(child, &root, Vector3f(0, 0, 0), "TextMesh");
            else
                MakeChild(child, &root, Vector3f(0, 0, 0), "MeshRenderer");
        }
        return root;
    }
    static OptionSelector3D::TextArray* Options(std::initializer_list<const char*> texts)
    {
        OptionSelector3D::TextArray* options = OptionSelector3D::TextArray::New(int32_t(texts.size()));
        int32_t i = 0;
        for (const char* text : texts)
            (*options)[i++] = S(text);
        return options;
    }
    static ::Transform& Native(ke::Transform* transform)
    {
        return *static_cast<::Transform*>(::Object::LookupInstanceID(transform->GetInstanceID()));
    }
    static ::Transform* Child(ke::Transform* parent, const char* name)
    {
        ::Transform& native = Native(parent);
        for (int i = 0; i < int(native.GetChildrenCount()); ++i)
            if (native.GetChild(i).GetName() == std::string(name))
                return &native.GetChild(i);
        return nullptr;
    }
    static std::string LabelOf(ke::Transform* parent)
    {
        return Child(parent, t::kSelectorLabelChild)->GetGameObject().QueryComponent<::TextMesh>()->GetText();
    }
    static bool On(ke::Transform* parent, const char* child)
    {
        return Child(parent, child)->GetGameObject().QueryComponent<::MeshRenderer>()->GetEnabled();
    }
    game::OptionSelector3D* Selector()
    {
        ::GameObject& holder = MakeChild("Selector", nullptr, Vector3f(10, 0, 20));
        return AddBehaviour<game::OptionSelector3D>(holder);
    }
};

TEST_F(OptionSelector3DTest, OpenMoveAndConfirm)
{
    game::OptionSelector3D* selector = Selector();
    selector->Setup(Options({"A", "B", "C"}), S("B"));
    ASSERT_TRUE(selector->button);
    EXPECT_EQ(LabelOf(selector->button.Get()), "B");
    EXPECT_FALSE(On(selector->button.Get(), t::kSelectorHighlightChild));
    EXPECT_EQ(Native(selector->button.Get()).GetParent(), &Native(selector->GetTransform()));
    EXPECT_EQ(selector->selectedIndex, 1);

    selector->OpenList();
    Ref<OptionSelector3D::RowList> rows = selector->rows;
    ASSERT_EQ(rows->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<ke::Transform> row = rows->At(i);
        EXPECT_EQ(LabelOf(row.Get()), std::string(1, char('A' + i)));
        EXPECT_EQ(On(row.Get(), t::kSelectorHighlightChild), i == 1) << i;
        EXPECT_EQ(On(row.Get(), t::kSelectorCurrentMarkChild), i == 1) << i;
        // Stepped by the row's own z scale from the button (z 20; the holder stays at the origin), lifted one
        // unit, under the holder.
        EXPECT_FLOAT_EQ(row->get_localPosition().z, 20.0f + 2.0f * float(i)) << i;
        EXPECT_FLOAT_EQ(row->get_localPosition().y, 1.0f) << i;
        EXPECT_EQ(Native(row.Get()).GetParent(), &Native(Ref<ke::GameObject>(selector->rowsHolder)->get_transform()));
    }
    EXPECT_EQ(Native(selector->rowsHolder->get_transform()).GetName(), std::string(t::kSelectorHolderName));
    EXPECT_FLOAT_EQ(selector->frame->get_localPosition().y, 1.0f);
    // The frame's end marker one unit after the last row's local z, at the button's x.
    const Vector3f end = Child(selector->frame.Get(), t::kSelectorFrameEndChild)->GetPosition();
    EXPECT_FLOAT_EQ(end.x, 10.0f);
    EXPECT_FLOAT_EQ(end.y, 1.0f);
    EXPECT_FLOAT_EQ(end.z, 25.0f);

    selector->MoveDown();
    selector->MoveDown(); // stops at the last index
    EXPECT_EQ(selector->selectedIndex, 2);
    EXPECT_TRUE(On(rows->At(2).Get(), t::kSelectorHighlightChild));
    EXPECT_FALSE(On(rows->At(1).Get(), t::kSelectorHighlightChild));
    ::GameObject* holder = &Native(selector->rowsHolder->get_transform()).GetGameObject();
    const int holderId = holder->GetInstanceID();
    selector->Confirm();
    EXPECT_EQ(servicestest::Utf8(selector->GetCurrent()), "C");
    EXPECT_EQ(LabelOf(selector->button.Get()), "C");
    EXPECT_EQ(Ref<OptionSelector3D::RowList>(selector->rows)->Count(), 0);
    RunFrame(); // the holder goes at the end of the frame
    EXPECT_EQ(::Object::LookupInstanceID(holderId), nullptr);

    selector->ShowHighlight();
    EXPECT_TRUE(On(selector->button.Get(), t::kSelectorHighlightChild));
    selector->HideHighlight();
    EXPECT_FALSE(On(selector->button.Get(), t::kSelectorHighlightChild));
}

TEST_F(OptionSelector3DTest, MovesClampAtBothEnds)
{
    game::OptionSelector3D* selector = Selector();
    selector->Setup(Options({"A", "B", "C"}), S("A"));
    selector->OpenList();
    selector->MoveUp();
    EXPECT_EQ(selector->selectedIndex, 0);
    selector->selectedIndex = -3; // at or below 0: 0
    selector->MoveUp();
    EXPECT_EQ(selector->selectedIndex, 0);
    selector->selectedIndex = 7; // at or past the last index: the last
    selector->MoveDown();
    EXPECT_EQ(selector->selectedIndex, 2);
}

TEST_F(OptionSelector3DTest, SetupSelectsTheLastEqualOptionOrKeepsTheIndex)
{
    game::OptionSelector3D* selector = Selector();
    selector->Setup(Options({"X", "Y", "X", "Z"}), S("X"));
    EXPECT_EQ(selector->selectedIndex, 2);
    selector->Setup(Options({"P", "Q"}), S("none"));
    EXPECT_EQ(selector->selectedIndex, 2); // unchanged
}

TEST_F(OptionSelector3DTest, OpeningTwiceAppendsASecondHolder)
{
    game::OptionSelector3D* selector = Selector();
    selector->Setup(Options({"A", "B"}), S("A"));
    selector->OpenList();
    Ref<ke::GameObject> first = selector->rowsHolder;
    selector->OpenList();
    Ref<OptionSelector3D::RowList> rows = selector->rows;
    ASSERT_EQ(rows->Count(), 4);
    EXPECT_NE(first.Get(), selector->rowsHolder.Get());
    EXPECT_EQ(Native(rows->At(3).Get()).GetParent(), &Native(selector->rowsHolder->get_transform()));
    EXPECT_EQ(Native(rows->At(0).Get()).GetParent(), &Native(first->get_transform()));
}

TEST_F(OptionSelector3DTest, FailuresRaiseTheRuntimesExceptions)
{
    game::OptionSelector3D* selector = Selector();
    selector->Setup(Options({"A", "B", "C"}), S("A"));
    selector->selectedIndex = 1;
    EXPECT_EQ(RaisedBy([&] { selector->Confirm(); }), "ArgumentOutOfRangeException");
    EXPECT_EQ(servicestest::Utf8(selector->GetCurrent()), "B"); // set before the list was used

    // A button prefab that is not there: the field stays null and its first use raises.
    ResetResources();
    game::OptionSelector3D* bare = Selector();
    EXPECT_EQ(RaisedBy([&] { bare->Setup(Options({"A"}), S("A")); }), "NullReferenceException");
    EXPECT_FALSE(bare->button);
}
} // namespace
} // namespace optionselector3dtest
