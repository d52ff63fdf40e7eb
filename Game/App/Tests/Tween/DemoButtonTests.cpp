// The demonstrations' buttons through the real GUI core: each demo's "OnGUI" found by name and run over a
// mouse press and release, the press landing in a button's rectangle (scaled by the GUI matrix where the
// demo draws at twice the size) and the handler's tweens then in the tween manager.

#include <string>
#include <vector>

#include "Game/App/Demos/DemoButtons.h"
#include "Game/App/Demos/PropertyTweenDemo.h"
#include "Game/App/Demos/TweenChainDemo.h"
#include "Game/App/Demos/TweenDemo.h"
#include "Game/App/Demos/TweenSequenceDemo.h"
#include "Game/App/Tests/Tween/TweenTestSupport.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIState.h"

namespace tweentest
{
namespace
{
namespace ke = kavraengine;

class DemoButtonTest : public TweenTest
{
protected:
    void SetUp() override
    {
        TweenTest::SetUp();
        CreateGUIState();
        ke::Event::Internal_MakeMasterEventCurrent();
        ScopedLogCapture quiet;
        skin = ke::GUISkin::New();
        ke::GUI::s_Skin = skin;
        transform = MakeRendered("Demo", ke::Color::White());
    }
    void TearDown() override
    {
        ke::GUILayoutUtility::storedLayouts = nullptr;
        ke::GUILayoutUtility::storedWindows = nullptr;
        ke::GUILayoutUtility::current = nullptr;
        ke::GUI::s_Skin = nullptr;
        ke::GUISkin::current = nullptr;
        for (vantor::Ref<ke::GUIStyle>& style : skin->m_Slots)
            if (style.ptr != nullptr)
                style->Finalize();
        skin = nullptr;
        for (vantor::Ref<ke::GUIStyle>* shared :
             {&ke::GUIStyle::s_None, &ke::GUILayoutUtility::spaceStyleCache})
            if (shared->ptr != nullptr)
            {
                (*shared)->Finalize();
                *shared = nullptr;
            }
        ke::Event::s_MasterEvent->Finalize();
        ke::Event::s_MasterEvent = nullptr;
        ke::Event::s_Current = nullptr;
        vantor::CollectGarbage();
        vantor::RunPendingFinalizers();
        DestroyGUIState();
        TweenTest::TearDown();
    }

    template <class T> T* AddDemo()
    {
        return AddScript<T>(*static_cast<::Transform*>(transform->cachedPtr)->GetGameObjectPtr());
    }

    // One GUI pass of the demo's "OnGUI", as the engine calls it, over an event at (x, y) on the screen.
    void Pass(vantor::Object* demo, InputEvent::Type type, float x, float y)
    {
        const vantor::Method* onGUI = vantor::FindMethod(demo->klass, "OnGUI", 0);
        ASSERT_NE(onGUI, nullptr);
        InputEvent& event = GetGUIState().GetCurrentEvent();
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GUIState& state = GetGUIState();
        state.clip.Begin(event);
        state.BeginOnGUI(idList);
        vantor::Object* exception = nullptr;
        vantor::RuntimeInvoke(onGUI, demo, nullptr, &exception);
        state.EndOnGUI();
        state.clip.End(event);
        EXPECT_EQ(exception, nullptr);
    }
    // A press and release at the middle of row `row`'s button, the GUI drawn at `scale`.
    void Press(vantor::Object* demo, int32_t row, float scale = 1.0f)
    {
        const ke::Rect r = game::DemoButtons::RowRect(row);
        const float x = (r.x + r.width * 0.5f) * scale;
        const float y = (r.y + r.height * 0.5f) * scale;
        Pass(demo, InputEvent::kMouseDown, x, y);
        Pass(demo, InputEvent::kMouseUp, x, y);
    }

    ControlIDList idList;
    vantor::Ref<ke::GUISkin> skin;
    ke::Transform* transform = nullptr;
};

TEST_F(DemoButtonTest, ChainButtonsAreDrawnAtTwiceTheSizeAndStartTheirChains)
{
    auto* demo = AddDemo<game::TweenChainDemo>();
    Frame(0.1);
    // A press where row 1 lies unscaled is inside row 0 at twice the size: the plain chain, no delay.
    Press(demo, 1);
    ASSERT_EQ(manager->active->Count(), 1);
    Frames(4, 0.1);
    EXPECT_NEAR(transform->get_position().x, 10.0f, 1e-4f);
    Frames(20, 0.1);
    EXPECT_EQ(manager->active->Count(), 0);

    // Row 1 at twice the size: the chain with its delays has not moved after 0.3 s.
    const ke::Vector3 before = transform->get_position();
    Press(demo, 1, game::DemoButtons::kTwiceTheSize);
    ASSERT_EQ(manager->active->Count(), 1);
    Frames(3, 0.1);
    EXPECT_EQ(transform->get_position().x, before.x);
    Frames(4, 0.1);
    EXPECT_NEAR(transform->get_position().x, 10.0f, 1e-4f);
}

TEST_F(DemoButtonTest, OnlyTheReleaseOverThePressedButtonRunsItsHandler)
{
    auto* demo = AddDemo<game::TweenSequenceDemo>();
    Frame(0.1);
    ScopedLogCapture log;
    const ke::Rect r = game::DemoButtons::RowRect(0);
    const float x = (r.x + 5.0f) * game::DemoButtons::kTwiceTheSize;
    const float y = (r.y + 5.0f) * game::DemoButtons::kTwiceTheSize;
    // Pressed, then released outside every button: nothing runs.
    Pass(demo, InputEvent::kMouseDown, x, y);
    Pass(demo, InputEvent::kMouseUp, 1000.0f, 1000.0f);
    // A repaint alone draws and runs nothing.
    Pass(demo, InputEvent::Type(7), x, y);
    EXPECT_EQ(log.All().find(game::texts::kTweenSequenceTurnsLog), std::string::npos);

    struct Case
    {
        int32_t row;
        const char* line;
    };
    for (const Case& c :
         {Case{0, game::texts::kTweenSequenceTurnsLog}, Case{1, game::texts::kTweenSequenceColoursLog}})
    {
        Press(demo, c.row, game::DemoButtons::kTwiceTheSize);
        EXPECT_NE(log.All().find(c.line), std::string::npos) << c.row;
    }
}

TEST_F(DemoButtonTest, TweenDemoRowsRunTheirOperations)
{
    auto* demo = AddDemo<game::TweenDemo>();
    Frames(12, 0.1); // the fly-in from (10, 10, 0) is over
    ASSERT_EQ(manager->active->Count(), 0);

    // Row 2 scales to 2, row 16 stops everything (completing it), row 18 starts the green ping-pong.
    Press(demo, 2);
    ASSERT_EQ(manager->active->Count(), 1);
    Press(demo, 16);
    EXPECT_EQ(manager->active->Count(), 0);
    EXPECT_NEAR(transform->get_localScale().x, 2.0f, 1e-4f);
    Press(demo, 18);
    ASSERT_EQ(manager->active->Count(), 1);
    EXPECT_EQ((*manager->active->_items)[0]->loopCount, 10);
}

TEST_F(DemoButtonTest, PropertyButtonsTweenTheDemoTheTransformAndTheMaterialByName)
{
    auto* demo = AddDemo<game::PropertyTweenDemo>();
    Frame(0.1);
    Press(demo, 0); // scale x to 8 over 2 s
    Press(demo, 1); // scale y by +2 over 1 s
    Press(demo, 2); // out to (10, 10, 10) and back
    Press(demo, 3); // the texture scale to (50, 50) over 60 s
    ASSERT_EQ(manager->active->Count(), 4);
    Frames(10, 0.1);
    EXPECT_NEAR(transform->get_localScale().y, 3.0f, 1e-4f);
    EXPECT_NEAR(transform->get_localPosition().x, 10.0f, 1e-4f);
    EXPECT_GT(transform->get_localScale().x, 1.0f);
    EXPECT_LT(transform->get_localScale().x, 8.0f);
    Frames(10, 0.1);
    EXPECT_NEAR(transform->get_localScale().x, 8.0f, 1e-4f);
    EXPECT_NEAR(transform->get_localPosition().x, 0.0f, 1e-4f);
    const ke::Vector2 stretch = MaterialOf(transform)->GetMainTextureScale();
    EXPECT_GT(stretch.x, 1.0f);
    EXPECT_LT(stretch.x, 50.0f);
    EXPECT_EQ(stretch.x, stretch.y);
    EXPECT_EQ(manager->active->Count(), 1);
}

TEST_F(DemoButtonTest, EnginePropertiesAreEnteredOnceAndFoundByName)
{
    EXPECT_TRUE(game::PropertyAccessor::RegisterEngineProperties());
    EXPECT_TRUE(game::PropertyAccessor::RegisterEngineProperties());
    EXPECT_NE(game::PropertyAccessor::GetGetter<game::Float3Getter>(
                  transform, vantor::StringNew(game::texts::kTweenLocalPositionProperty)),
              nullptr);
    EXPECT_NE(game::PropertyAccessor::GetSetter<game::Float2Setter>(
                  MaterialOf(transform), vantor::StringNew(game::texts::kTweenTextureScaleProperty)),
              nullptr);
    // The position is three floats: asked for as two it is not there (the registry logs the miss).
    ScopedLogCapture log;
    EXPECT_EQ(game::PropertyAccessor::GetGetter<game::Float2Getter>(
                  transform, vantor::StringNew(game::texts::kTweenLocalPositionProperty)),
              nullptr);
}
} // namespace
} // namespace tweentest
