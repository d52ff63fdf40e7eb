// The page dots built from their prefab (centred rows, names, the first dot marked, rows added to earlier
// ones), paging with its limits and without range test, and the class badge's swatch and name.

#include "Game/Data/GameModes.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Game/Vehicle/Tests/ShowroomTestSupport.h"
#include "Runtime/Scripting/TextAsset.h"

namespace pagedotstest
{
namespace
{
namespace ke = kavraengine;
using game::PageDots;
using showroomtest::Raised;
using showroomtest::Utf8;

// Each test starts from a sprite prefab registered under the page dot's resource path and an empty
// holder carrying the behaviour; the tests call Build themselves. They read the result back from
// the holder's children through Dot, SpriteOf and Marks, so child order is what ties a dot to its
// index.
class PageDotsTest : public showroomtest::ShowroomTest
{
protected:
    void SetUp() override
    {
        ShowroomTest::SetUp();
        ::GameObject& prefab = MakeObject("Dot prefab");
        AddBehaviour<uikit::UISprite>(prefab);
        AddResource(game::texts::kPageDotPrefab, prefab);
        holder = &MakeObject("Dots");
        // The holder stands away from the origin so that local and world places differ: a dot put
        // at world x -25 instead of local x -25 would read as -65 in the position checks.
        holder->GetTransform().SetPosition(Vector3f(40.0f, -200.0f, 0.0f));
        dots = AddBehaviour<PageDots>(*holder);
        RunFrame();
    }
    ke::Transform* Dot(int index)
    {
        return vantor::Ref<ke::Transform>(ManagedTransform(*holder))->GetChild(index);
    }
    std::string SpriteOf(int index)
    {
        vantor::Ref<uikit::UISprite> sprite(
            vantor::Ref<ke::Transform>(Dot(index))->GetComponent<uikit::UISprite>());
        // A dot that has not been marked yet has no sprite name; the empty text stands in for it,
        // so that Marks shows '-' and no null string is converted.
        return sprite->GetSpriteName() == nullptr ? "" : Utf8(sprite->GetSpriteName());
    }
    // The marks of every dot in child order: 1 active, 0 inactive, - not set.
    std::string Marks()
    {
        std::string marks;
        for (size_t k = 0; k < holder->GetTransform().GetChildrenCount(); ++k)
        {
            const std::string name = SpriteOf(int(k));
            marks += name == game::texts::kPageDotActiveSprite     ? '1'
                     : name == game::texts::kPageDotInactiveSprite ? '0'
                                                                   : '-';
        }
        return marks;
    }

    ::GameObject* holder = nullptr;
    PageDots* dots = nullptr;
};

TEST_F(PageDotsTest, BuildPlacesACentredRowAndMarksTheFirstDot)
{
    EXPECT_EQ(dots->spacing, 25.0f);
    EXPECT_EQ(dots->count, 2);
    dots->Build(3);
    EXPECT_EQ(dots->count, 3);
    ASSERT_EQ(holder->GetTransform().GetChildrenCount(), 3u);
    // The places are (i - (count - 1) / 2) × spacing: for three dots at 25 that is -25, 0 and 25,
    // and a row of two starts at -12.5.
    const float xs[] = {-25.0f, 0.0f, 25.0f};
    for (int i = 0; i < 3; ++i)
    {
        vantor::Ref<ke::Transform> dot(Dot(i));
        const ke::Vector3 local = dot->get_localPosition();
        EXPECT_EQ(local.x, xs[i]) << i;
        EXPECT_EQ(local.y, 0.0f);
        EXPECT_EQ(local.z, 0.0f);
        EXPECT_EQ(Utf8(vantor::Ref<ke::GameObject>(dot->GetGameObject())->get_name()),
                  std::string(game::texts::kPageDotNamePrefix) + std::to_string(i));
    }
    // Build names the sprite of its first dot and leaves the others without one; '0' appears with
    // the first page change, which refreshes every dot.
    EXPECT_EQ(Marks(), "1--");

    ::GameObject& single = MakeObject("Single");
    PageDots* one = AddBehaviour<PageDots>(single);
    one->Build(1);
    vantor::Ref<ke::Transform> only(vantor::Ref<ke::Transform>(ManagedTransform(single))->GetChild(0));
    EXPECT_EQ(only->get_localPosition().x, 0.0f);
}

TEST_F(PageDotsTest, PagingStopsAtBothEndsAndMarksOneDot)
{
    dots->Build(3);
    struct Step
    {
        bool next;
        int32_t current;
        const char* marks;
    };
    // The first step presses Previous on page 0: the page stays, yet the refresh still runs and
    // turns the marks from 1-- into 100. The repeated steps at both ends check that a press at a
    // limit changes nothing.
    const Step steps[] = {{false, 0, "100"}, {true, 1, "010"},  {true, 2, "001"}, {true, 2, "001"},
                          {false, 1, "010"}, {false, 0, "100"}, {false, 0, "100"}};
    for (const Step& step : steps)
    {
        if (step.next)
            dots->Next();
        else
            dots->Previous();
        EXPECT_EQ(dots->current, step.current);
        EXPECT_EQ(Marks(), step.marks);
    }
    // No range test: outside the row no dot is marked.
    dots->SetCurrent(7);
    EXPECT_EQ(dots->current, 7);
    EXPECT_EQ(Marks(), "000");
    dots->SetCurrent(-1);
    EXPECT_EQ(Marks(), "000");
    // Previous from beyond the end steps back by one; Next comes back to the last dot.
    dots->SetCurrent(7);
    // Each direction tests its own end alone: Previous gives 7 - 1 = 6 although the row ends at 2,
    // while Next would reach 7 and is capped at count - 1 = 2.
    dots->Previous();
    EXPECT_EQ(dots->current, 6);
    dots->Next();
    EXPECT_EQ(dots->current, 2);
}

TEST_F(PageDotsTest, ASecondBuildAddsItsRowAndKeepsTheCurrentPage)
{
    dots->Build(3);
    dots->SetCurrent(2);
    dots->Build(2);
    // The count is overwritten with the size of the newest row while the earlier dots stay as
    // children: 3 + 2 = 5 children against a count of 2.
    EXPECT_EQ(dots->count, 2);
    EXPECT_EQ(dots->current, 2);
    ASSERT_EQ(holder->GetTransform().GetChildrenCount(), 5u);
    // The old row keeps its marks from SetCurrent(2) and the new one gets Build's marking of its
    // first dot, so two dots are active until the next refresh.
    EXPECT_EQ(Marks(), "001"
                       "1-");
    EXPECT_EQ(vantor::Ref<ke::Transform>(Dot(3))->get_localPosition().x, -12.5f);
    // The refresh walks every child: index 4 belongs to the second row.
    dots->SetCurrent(4);
    EXPECT_EQ(Marks(), "00001");
    // Next stops at the new count - 1.
    dots->Next();
    EXPECT_EQ(dots->current, 1);
}

TEST_F(PageDotsTest, APrefabThatIsNoGameObjectRaises)
{
    ResetResources();
    auto* asset = static_cast<TextAsset*>(
        ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    AddResource(game::texts::kPageDotPrefab, *asset);
    EXPECT_EQ(Raised([&] { dots->Build(2); }), "NullReferenceException");
}

TEST_F(PageDotsTest, TheClassBadgeShowsTheClassColourAndName)
{
    ::GameObject& badgeObject = MakeObject("Badge");
    game::ClassBadge* badge = AddBehaviour<game::ClassBadge>(badgeObject);
    ::GameObject& swatchObject = MakeObject("Swatch");
    badge->swatch = AddBehaviour<uikit::UISprite>(swatchObject);
    ::GameObject& labelObject = MakeObject("Name");
    badge->label = AddBehaviour<uikit::UILabel>(labelObject);
    vantor::Ref<game::CarClass> carClass(game::CarClass::CreateClass3());
    badge->SetCarClass(carClass.Get());
    EXPECT_EQ(badge->GetCarClass(), carClass.Get());
    const ke::Color colour = badge->swatch->GetColor();
    EXPECT_EQ(colour.r, carClass->GetColour().r);
    EXPECT_EQ(colour.g, carClass->GetColour().g);
    EXPECT_EQ(colour.b, carClass->GetColour().b);
    EXPECT_EQ(Utf8(badge->label->GetText()), Utf8(carClass->GetName()));
    // Without this, two empty names would satisfy the comparison above.
    EXPECT_FALSE(Utf8(carClass->GetName()).empty());
    EXPECT_EQ(Raised([&] { badge->SetCarClass(nullptr); }), "NullReferenceException");
}
} // namespace
} // namespace pagedotstest
