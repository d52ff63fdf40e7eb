// The two icon menus on the player loop with the tween engine: the radial menu's items fanned out at 80°,
// 140° and 200° on its radius one after another and brought home; the icon bar built from names (sprite,
// size, name, release delegate), expanded into a row from two cells on with staggered starts, its icons'
// release running their action once with no object, an icon without action inert, and a toggle during an
// expand completing only the last icon's tweens.

#include <cmath>
#include <string>

#include "Game/App/Tween/Tween.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/IconMenus.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace iconmenustest
{
// Counts the icon actions' runs and keeps the object each got.
struct IconActionRecorder : vantor::Object
{
    VANTOR_DECLARE_CLASS(IconActionRecorder);
    int32_t calls;
    vantor::Ref<kavraengine::GameObject> last;
};

namespace
{
void IconActionRecorder_Record(IconActionRecorder* self, kavraengine::GameObject* object,
                               const vantor::Method*)
{
    vantor::Ref<IconActionRecorder> recorder(self);
    ++recorder->calls;
    recorder->last = object;
}
} // namespace

VANTOR_CLASS_BEGIN(IconActionRecorder, "IconMenusTests", "IconActionRecorder", vantor::Object,
                   vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(last, vantor::kFieldPublic)
VANTOR_METHOD("Record", &IconActionRecorder_Record)
VANTOR_CLASS_END()

namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::ExpandingIconBar;
using game::RadialIconMenu;
using servicestest::S;
using servicestest::Utf8;

constexpr vantor::DescribeFn kIconMenusTestClasses[] = {&IconActionRecorder::VantorDescribe};
const bool s_IconMenusImageHandedOver = kavraengine::AddScriptImage(
    {"KavraIconMenusTests.dll", kIconMenusTestClasses, std::size(kIconMenusTestClasses)});

constexpr float kPi = 3.14159265f;

class IconMenusTest : public menustest::MenuWidgetTest
{
protected:
    void TearDown() override
    {
        game::TweenManager::Teardown();
        MenuWidgetTest::TearDown();
    }
    static ke::Transform* Managed(::Transform& transform)
    {
        return static_cast<ke::Transform*>(ScriptingWrapperForObject(&transform));
    }

    // A bar on its grid (cells 100 wide) over an anchor at the origin, built from the names with one
    // recorded action per name up to `actions`.
    ExpandingIconBar* MakeBar(std::initializer_list<const char*> names, int actions)
    {
        ::GameObject& anchorObject = MakeObject("Anchor");
        ::GameObject& barObject = MakeObject("Icon bar");
        uikit::UIGrid* grid = AddBehaviour<uikit::UIGrid>(barObject);
        grid->cellWidth = 100.0f;
        ExpandingIconBar* bar = AddBehaviour<ExpandingIconBar>(barObject);
        bar->anchor = Managed(anchorObject.GetTransform());
        recorder = vantor::New<IconActionRecorder>();
        for (int i = 0; i < actions; ++i)
            bar->AddItemAction(game::GameObjectCallback::New(recorder.Get(),
                                                             vantor::MethodOf<&IconActionRecorder_Record>()));
        for (const char* name : names)
            bar->AddIconName(S(name));
        barTransform = &barObject.GetTransform();
        RunFrame(); // Start builds, the grid lays the icons out
        RunFrame();
        return bar;
    }
    ke::Transform* Icon(int c) { return Managed(barTransform->GetChild(c)); }

    vantor::Ref<IconActionRecorder> recorder;
    ::Transform* barTransform = nullptr;
};

TEST_F(IconMenusTest, TheRadialMenuFansThreeItemsOutOneAfterAnotherAndBringsThemHome)
{
    ::GameObject& menuObject = MakeObject("Radial");
    RadialIconMenu* menu = AddBehaviour<RadialIconMenu>(menuObject);
    ::GameObject& centre = MakeObject("Centre");
    menu->centre = AddBehaviour<uikit::UISprite>(centre);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<ke::Component>>> items(
        vantor::ArrayOf<vantor::Ref<ke::Component>>::New(3));
    ::Transform* itemTransforms[3];
    for (int i = 0; i < 3; ++i)
    {
        ::GameObject& item = MakeObject(("Item " + std::to_string(i)).c_str());
        itemTransforms[i] = &item.GetTransform();
        (*items)[i] = Managed(item.GetTransform());
    }
    menu->items = items.Get();
    RunFrame();
    EXPECT_EQ(centre.GetTransform().GetLocalScale().x, 0.28f);
    EXPECT_EQ(vantor::Ref<uikit::UIWidget>(menu->centre->GetComponent<uikit::UIWidget>())->GetAlpha(), 0.0f);

    menu->Toggle();
    EXPECT_FALSE(menu->collapsed);
    RunFrames(11); // 0.18 s: the third item (0.2 s) has not started
    EXPECT_EQ(itemTransforms[2]->GetLocalPosition().x, 0.0f);
    EXPECT_NE(itemTransforms[1]->GetLocalPosition().x, 0.0f);
    RunFrames(30); // past 0.5 s: all three in place
    const float degrees[] = {80.0f, 140.0f, 200.0f};
    for (int i = 0; i < 3; ++i)
    {
        const float a = degrees[i] * kPi / 180.0f;
        EXPECT_NEAR(itemTransforms[i]->GetLocalPosition().x, std::cos(a) * 160.0f, 1e-2f) << i;
        EXPECT_NEAR(itemTransforms[i]->GetLocalPosition().y, std::sin(a) * 160.0f, 1e-2f) << i;
    }
    EXPECT_NEAR(centre.GetTransform().GetLocalScale().x, 1.0f, 1e-4f);
    menu->Toggle();
    RunFrames(30);
    EXPECT_TRUE(menu->collapsed);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(itemTransforms[i]->GetLocalPosition().x, 0.0f, 1e-3f) << i;
    EXPECT_NEAR(centre.GetTransform().GetLocalScale().x, 0.28f, 1e-4f);
}

TEST_F(IconMenusTest, TheBarBuildsNamedPrefixedIconsParkedAtZeroWidth)
{
    ExpandingIconBar* bar = MakeBar({"cars", "paint", "kits", "tune"}, 4);
    ASSERT_EQ(barTransform->GetChildrenCount(), 4);
    const char* names[] = {"cars", "paint", "kits", "tune"};
    for (int c = 0; c < 4; ++c)
    {
        vantor::Ref<ke::Transform> icon(Icon(c));
        vantor::Ref<ke::GameObject> object(icon->GetGameObject());
        EXPECT_EQ(Utf8(object->get_name()), names[c]);
        vantor::Ref<uikit::UISprite> sprite(object->GetComponent<uikit::UISprite>());
        EXPECT_EQ(Utf8(sprite->GetSpriteName()), std::string(t::kMenuSpritePrefix) + names[c]);
        EXPECT_EQ(sprite->GetWidth(), 75);
        EXPECT_EQ(icon->get_localScale().x, 0.0f);
    }
    EXPECT_EQ(vantor::Ref<uikit::UIGrid>(bar->grid)->maxPerLine, 6);
}

TEST_F(IconMenusTest, ExpandingPlacesTheIconsFromTwoCellsOnEachAtFullWidthFourTenthsAfterItsStart)
{
    ExpandingIconBar* bar = MakeBar({"a", "b", "c", "d"}, 4);
    bar->Toggle();
    EXPECT_TRUE(bar->expanded);
    for (int frame = 1; frame <= 60; ++frame)
    {
        RunFrame();
        for (int c = 0; c < 4; ++c)
        {
            const int fullAt = 24 + 6 * c; // (0.4 + c × 0.1) s
            const float width = Icon(c)->get_localScale().x;
            if (frame >= fullAt + 1)
            {
                EXPECT_NEAR(width, 1.0f, 1e-4f) << c << " at frame " << frame;
            }
            else if (frame <= fullAt - 2)
            {
                EXPECT_LT(width, 1.0f) << c << " at frame " << frame;
            }
        }
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(Icon(c)->get_localPosition().x, 100.0f * float(c + 2), 1e-3f) << c;
}

TEST_F(IconMenusTest, ReleasingAnIconRunsItsActionOnceWithNoObjectAndAnIconWithoutActionIsInert)
{
    ScopedLogCapture log;
    MakeBar({"a", "b", "c"}, 2);
    EXPECT_EQ(log.Count(), 1u); // the third icon has no action
    for (int c = 0; c < 3; ++c)
    {
        vantor::Ref<uikit::UIEventTrigger> trigger(
            vantor::Ref<ke::GameObject>(Icon(c)->GetGameObject())->GetComponent<uikit::UIEventTrigger>());
        uikit::EventDelegate::Execute(trigger->onRelease.Get());
    }
    EXPECT_EQ(recorder->calls, 2);
    EXPECT_EQ(recorder->last.Get(), nullptr);
}

TEST_F(IconMenusTest, AToggleDuringAnExpandCompletesOnlyTheLastIconsTweens)
{
    ExpandingIconBar* bar = MakeBar({"a", "b", "c", "d"}, 4);
    bar->Expand();
    RunFrames(3);
    const int lastMove = bar->moveTweenId;
    bar->Collapse();
    EXPECT_FALSE(game::TweenManager::IsTweening(lastMove));
    // The last icon's expand was completed on the spot (its collapse waits 0.15 s); the first ones were not.
    EXPECT_NEAR(Icon(3)->get_localPosition().x, 500.0f, 1e-3f);
    EXPECT_NEAR(Icon(3)->get_localScale().x, 1.0f, 1e-4f);
    EXPECT_LT(Icon(0)->get_localPosition().x, 200.0f);
    EXPECT_FALSE(game::TweenManager::Cancel(lastMove, true)); // no longer running: nothing else
}
} // namespace
} // namespace iconmenustest
