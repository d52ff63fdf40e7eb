// The managed GUI controls, state and layout through the real GUI core: the button grid's cells, its press,
// release and repaint paths, texture drawing's scale modes (the draw record caught at the internal call),
// the skin and the GUI callback test, the end of a GUI callback (normal and by exception), and the layout
// utility handing out the rectangles of its last layout event.

#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Managed/KavraEngine/GUI/InternalDrawTextureArguments.h"
#include "Managed/KavraEngine/GUI/UserAuthorizationDialog.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Replaces one internal call while it lives; the cached slot is cleared both ways.
class ReplacedGUICall
{
public:
    // The original function is looked up in the initialiser list, before the body registers the
    // replacement under the same name. Afterwards the name would give the replacement, and the
    // destructor would have nothing to put back.
    ReplacedGUICall(const char* name, vantor::InternalCallSlot& slot, const void* replacement)
        : m_Name(name), m_Slot(slot), m_Original(vantor::ResolveInternalCall(name))
    {
        vantor::RegisterInternalCall(name, replacement);
        // A slot keeps the function found by an earlier call. Emptying it makes the next call
        // resolve the name again and so reach the replacement.
        m_Slot.function.store(nullptr);
    }
    ~ReplacedGUICall()
    {
        vantor::RegisterInternalCall(m_Name, m_Original);
        // Without this the slot would go on pointing at the replacement after the original is
        // registered again.
        m_Slot.function.store(nullptr);
    }
    // A copy would restore the original a second time, possibly while the first object still wants
    // its replacement active.
    ReplacedGUICall(const ReplacedGUICall&) = delete;
    ReplacedGUICall& operator=(const ReplacedGUICall&) = delete;

private:
    // The pointer is kept, not the characters, so the name has to outlive this object; the tests
    // pass string literals.
    const char* m_Name;
    vantor::InternalCallSlot& m_Slot;
    const void* m_Original;
};

// The replacements are plain functions without a context argument, so what they record lives in
// function-local statics. These outlast a single test, which is why SetUp clears this list.
std::vector<ke::InternalDrawTextureArguments>& DrawnRecords()
{
    static std::vector<ke::InternalDrawTextureArguments> s_Records;
    return s_Records;
}
void RecordDraw(ke::InternalDrawTextureArguments* arguments)
{
    // The record is copied, because the pointer is the caller's and need not stay valid after the
    // call.
    DrawnRecords().push_back(*arguments);
}
vantor::Object* NoMaterial()
{
    return nullptr;
}
// Returned by reference so that a test can change the screen between cases: axis 0 is the width,
// axis 1 the height. A test that changes it must put 1024 x 768 back, since the layout test counts
// on that width.
int32_t& ScreenSize(int axis)
{
    static int32_t s_Size[2] = {1024, 768};
    return s_Size[axis];
}
int32_t ScreenWidth()
{
    return ScreenSize(0);
}
int32_t ScreenHeight()
{
    return ScreenSize(1);
}
// SetUp doesn't clear these, so each test that counts replies clears them first.
std::vector<std::pair<int32_t, int32_t>>& Replies()
{
    static std::vector<std::pair<int32_t, int32_t>> s_Replies;
    return s_Replies;
}
void RecordReply(int32_t granted, int32_t remember)
{
    Replies().push_back({granted, remember});
}
// The mode outlives a test as well; each test that reads it through PendingMode sets it
// beforehand.
int32_t& RequestMode()
{
    static int32_t s_Mode = 1;
    return s_Mode;
}
int32_t PendingMode()
{
    return RequestMode();
}

// The GUI style draws of one repaint: which rectangle, with which flags.
struct CellDraw
{
    float x;
    float width;
    int32_t hover;
    int32_t active;
    int32_t on;
};
std::vector<CellDraw>& CellDraws()
{
    static std::vector<CellDraw> s_Draws;
    return s_Draws;
}
void RecordCellDraw(vantor::Object*, ke::Internal_DrawArguments* arguments)
{
    // The first argument is ignored: the tests tell cells apart by position and flags, not by the
    // style they were drawn with.
    CellDraws().push_back({arguments->position.x, arguments->position.width, arguments->isHover,
                           arguments->isActive, arguments->on});
}

constexpr InputEvent::Type kRepaintEvent = InputEvent::Type(7);
constexpr InputEvent::Type kLayoutEvent = InputEvent::Type(8);

class NoDrawDevice : public texturetest::CapturingDevice
{
};

// Holds the native GUI state, the managed GUI statics and the objects made for one test. Skins and
// styles own native memory, so they are made through NewSkin and Style, which list them for
// TearDown to finalise.
class ManagedGUIControlsTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGraphicsClasses();
        RegisterTextClasses();
        RegisterCameraClasses();
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        // The class records looked up here belong to the script manager's shared table, where
        // native code finds the base classes of script objects.
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.scriptBehaviour = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptBehaviour");
        common.scriptableObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptableObject");
        // Graphics capabilities and texture state belong to the process, so they are reset before
        // the test's device goes in and again after it is taken out.
        ResetGraphicsCaps();
        Texture::ResetProcessState();
        SetGfxDevice(&device);
        CreateGUIState();
        // Makes the managed master event and sets it as the current one. It follows
        // CreateGUIState, and TearDown finalises the same event.
        ke::Event::Internal_MakeMasterEventCurrent();
        // These lists are statics and may still hold draws from an earlier test.
        DrawnRecords().clear();
        CellDraws().clear();
        skin = NewSkin();
        // Assigned directly, because SetUp runs outside a GUI callback, where the skin property
        // raises ArgumentException.
        ke::GUI::s_Skin = skin;
    }
    void TearDown() override
    {
        // The layout trees own native offsets: collected and finalised before the leak check.
        ke::GUILayoutUtility::storedLayouts = nullptr;
        ke::GUILayoutUtility::storedWindows = nullptr;
        ke::GUILayoutUtility::current = nullptr;
        ke::GUI::s_Skin = nullptr;
        ke::GUISkin::current = nullptr;
        skin = nullptr;
        // The skins' built-in styles join the list of styles made by the tests, so one loop
        // finalises them all. A slot may be empty.
        for (vantor::Ref<ke::GUISkin>& made : skins)
            for (vantor::Ref<ke::GUIStyle>& style : made->m_Slots)
                if (style.ptr != nullptr)
                    styles.push_back(style);
        skins.clear();
        // Finalised by hand, so that the native halves go at a known point and not whenever the
        // collector reaches them.
        for (vantor::Ref<ke::GUIStyle>& style : styles)
            style->Finalize();
        styles.clear();
        // Two styles shared by the whole process. They may not have been made in this test, hence
        // the null check, and the references are cleared so that a later test doesn't meet a
        // finalised style.
        for (vantor::Ref<ke::GUIStyle>* shared : {&ke::GUIStyle::s_None, &ke::GUILayoutUtility::spaceStyleCache})
            if (shared->ptr != nullptr)
            {
                (*shared)->Finalize();
                *shared = nullptr;
            }
        ke::Event::s_MasterEvent->Finalize();
        ke::Event::s_MasterEvent = nullptr;
        ke::Event::s_Current = nullptr;
        // Every reference above has been dropped by now, so the collection can find the objects.
        // Their finalisers run while the native GUI state still exists, which is why
        // DestroyGUIState comes after.
        vantor::CollectGarbage();
        vantor::RunPendingFinalizers();
        DestroyGUIState();
        EngineTest::TearDown();
        // The device is a member of this fixture, so the global pointer to it is cleared before
        // the fixture goes away. The base teardown comes first and still has a device.
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
    }

    // Made with its constructor, not CreateInstance (one warning); its built-in styles go with the test.
    ke::GUISkin* NewSkin()
    {
        ScopedLogCapture quiet;
        ke::GUISkin* made = ke::GUISkin::New();
        skins.push_back(made);
        return made;
    }
    // Margins come in the order left, right, top, bottom. The margin object belongs to the style,
    // so setting its sides changes the style itself.
    ke::GUIStyle* Style(int32_t l = 0, int32_t r = 0, int32_t t = 0, int32_t b = 0)
    {
        ke::GUIStyle* style = ke::GUIStyle::New();
        styles.push_back(style);
        ke::RectOffset* margin = style->get_margin();
        margin->set_left(l);
        margin->set_right(r);
        margin->set_top(t);
        margin->set_bottom(b);
        // Without stretching, a control keeps the width it asked for, and the layout tests can
        // predict its position.
        style->set_stretchWidth(false);
        return style;
    }
    static ke::GUI::Contents* Cells(int count)
    {
        ke::GUI::Contents* contents = ke::GUI::Contents::New(count);
        // Each cell is labelled with its own index: "0", "1" and so on.
        for (int i = 0; i < count; ++i)
            contents->Elements()[i] = ke::GUIContent::New(vantor::StringNew(std::to_string(i).c_str()));
        return contents;
    }
    static InputEvent& NativeEvent() { return GetGUIState().GetCurrentEvent(); }
    static void SetEvent(InputEvent::Type type, float x = 0.0f, float y = 0.0f)
    {
        // Changes the native event in place. A control may turn its type into kUsed during a pass,
        // so a test sets the event again before the next pass.
        InputEvent& event = NativeEvent();
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
    }
    // One GUI callback pass over the control-ID list.
    template <class F> void InGUI(F&& body)
    {
        GUIState& state = GetGUIState();
        // The clip is opened before the GUI pass and closed after it. An exception from the body
        // would skip both closing calls, so tests wrap whatever raises in Catch inside the body.
        state.clip.Begin(NativeEvent());
        // The ID list is a member and lasts from pass to pass. That lets a control get the same ID
        // on release as on press, which the hot control depends on.
        state.BeginOnGUI(idList);
        body();
        state.EndOnGUI();
        state.clip.End(NativeEvent());
    }

    NoDrawDevice device;
    ControlIDList idList;
    vantor::Ref<ke::GUISkin> skin;
    // These references also keep the styles alive for the collector while a test holds plain
    // pointers to them.
    std::vector<vantor::Ref<ke::GUIStyle>> styles;
    std::vector<vantor::Ref<ke::GUISkin>> skins;
};

TEST_F(ManagedGUIControlsTest, GridCellsRoundTheirPlaceButNotTheRunningPosition)
{
    struct Case
    {
        int count;
        int xCount;
        float width;
        int margin;
        std::vector<ke::Rect> cells;
    };
    // Neighbours are parted by the greater of their two margins, not the sum. With 200 units, 2
    // columns and margin 4 that is one gap of 4, so a cell is (200 - 4) / 2 = 98 wide, the second
    // starts at 102 and rows step by 20 + 4 = 24.
    const std::vector<Case> cases = {
        {2, 2, 200.0f, 4, {{0, 0, 98, 20}, {102, 0, 98, 20}}},
        // 5 cells in 2 columns: 3 rows, the last holding one cell on the left.
        {5, 2, 200.0f, 4, {{0, 0, 98, 20}, {102, 0, 98, 20}, {0, 24, 98, 20}, {102, 24, 98, 20}, {0, 48, 98, 20}}},
        // (100 - 2 * 1) / 3 = 32.67: x runs 0, 33.67, 67.33 unrounded; each cell spans round(x) to round(x + w).
        {3, 3, 100.0f, 1, {{0, 0, 33, 20}, {34, 0, 32, 20}, {67, 0, 33, 20}}},
    };
    for (const Case& c : cases)
    {
        ke::GUIStyle* style = Style(c.margin, c.margin, c.margin, c.margin);
        // The same style fills all four roles, so the first, middle and last cells have equal
        // margins and all gaps are alike.
        const float horizontal = float(ke::GUI::CalcTotalHorizSpacing(c.xCount, style, style, style, style));
        const float w = (c.width - horizontal) / float(c.xCount);
        vantor::Ref<ke::GUI::Rects> rects =
            ke::GUI::CalcMouseRects(ke::Rect{0, 0, c.width, 100}, c.count, c.xCount, w, 20.0f, style, style, style,
                                    style, false);
        // Stops the test before the loop could read past the end of a shorter array.
        ASSERT_EQ(rects->Count(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            // For the middle cell of the third case, x = 33.67 rounds to 34 and the right edge
            // 66.33 to 66, giving a width of 32. Rounding the width by itself would give 33.
            const ke::Rect& r = rects->Elements()[i];
            EXPECT_EQ(r.x, c.cells[i].x) << c.count << " cell " << i;
            EXPECT_EQ(r.y, c.cells[i].y) << c.count << " cell " << i;
            EXPECT_EQ(r.width, c.cells[i].width) << c.count << " cell " << i;
        }
    }
}

TEST_F(ManagedGUIControlsTest, GridSelectionFindsTheCellUnderThePointOrTheNearest)
{
    // Two cells with a gap from 98 to 102, so the points below fall in a cell, in the gap or far
    // away. The last argument of the call turns the search for the nearest cell on.
    vantor::Ref<ke::GUI::Rects> rects = ke::GUI::Rects::New(2);
    rects->Elements()[0] = ke::Rect{0, 0, 98, 20};
    rects->Elements()[1] = ke::Rect{102, 0, 98, 20};
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{150, 10}, false), 1);
    // Half open: the right edge is outside.
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{98, 10}, false), -1);
    // x = 99 is 1 unit from the first cell's edge at 98 and 3 from the second's at 102; x = 101 is
    // the other way round.
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{99, 10}, true), 0);
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{101, 10}, true), 1);
    // Equally far from both: the earlier one.
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{100, 10}, true), 0);
    // Nearest only below the limit of 10000000 squared units.
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{300, 4000}, true), -1);
    // Distances run to the cell's edge at (200, 20). For y = 4000 that is 100² + 3980² = 15850400,
    // over the limit; for y = 2000 it is 100² + 1980² = 3930400, under it. Cell 1 wins because
    // cell 0 ends further left.
    EXPECT_EQ(ke::GUI::GetButtonGridMouseSelection(rects.ptr, ke::Vector2{300, 2000}, true), 1);
}

TEST_F(ManagedGUIControlsTest, GridPressInTheGapMakesItHotAndReleaseOutsideSelectsTheNearest)
{
    ke::GUIStyle* style = Style(4, 4, 4, 4);
    vantor::Ref<ke::GUI::Contents> cells = Cells(2);
    const ke::Rect position{10, 10, 200, 40};
    // A start value that no call here returns, so a pass that never ran the grid would show.
    int32_t result = -5;
    // Relative to the grid this is x = 100, inside the gap from 98 to 102. The press counts
    // because the point lies in the grid's rectangle, although no cell is under it.
    SetEvent(InputEvent::kMouseDown, 10 + 100, 20);
    InGUI([&] { result = ke::GUI::DoButtonGrid(position, 0, cells.ptr, 2, style, style, style, style); });
    // A press leaves the selection as it was passed in; the release is what changes it.
    EXPECT_EQ(result, 0);
    EXPECT_NE(ke::GUIUtility::get_hotControl(), 0);
    EXPECT_EQ(NativeEvent().type, InputEvent::kUsed);

    // Cleared so that the flag checked below can come from the release alone.
    GetGUIState().changed = 0;
    // Far to the right of the grid. The release is still handled because the grid is hot, and cell
    // 1 is the nearer one.
    SetEvent(InputEvent::kMouseUp, 500, 30);
    InGUI([&] { result = ke::GUI::DoButtonGrid(position, 0, cells.ptr, 2, style, style, style, style); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ke::GUIUtility::get_hotControl(), 0);
    EXPECT_EQ(GetGUIState().changed, 1);

    // A press outside the grid leaves it cold.
    SetEvent(InputEvent::kMouseDown, 500, 30);
    InGUI([&] { result = ke::GUI::DoButtonGrid(position, 1, cells.ptr, 2, style, style, style, style); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ke::GUIUtility::get_hotControl(), 0);
    // The event stays unused, so a control elsewhere could still take it.
    EXPECT_EQ(NativeEvent().type, InputEvent::kMouseDown);
}

TEST_F(ManagedGUIControlsTest, GridRepaintDrawsTheSelectedCellLastWithItsOnLook)
{
    // Catches the style draws at the internal call, so their order and flags can be read without a
    // real draw.
    ReplacedGUICall draw("KavraEngine.GUIStyle::Internal_Draw", ke::icall::GUIStyle_Internal_Draw,
                         reinterpret_cast<const void*>(&RecordCellDraw));
    ke::GUIStyle* style = Style(4, 4, 4, 4);
    vantor::Ref<ke::GUI::Contents> cells = Cells(3);
    const ke::Rect position{0, 0, 300, 20};
    struct Case
    {
        bool enabled;
        std::vector<int32_t> hover; // per draw, in draw order
    };
    // The mouse lies over cell 2; cell 0 is selected and drawn last.
    for (const Case& c : {Case{true, {0, 1, 0}}, Case{false, {0, 0, 0}}})
    {
        CellDraws().clear();
        // Cells are (300 - 2 * 4) / 3 = 97.33 wide and the third starts near 203, so x = 250 is
        // over cell 2. The draw order is 1, 2, 0, which puts the hover flag on the second draw.
        SetEvent(kRepaintEvent, 250, 10);
        InGUI([&] {
            // With the GUI disabled the hover flag goes away although the mouse is in the same
            // place.
            GetGUIState().enabled = c.enabled ? 1 : 0;
            ke::GUI::DoButtonGrid(position, 0, cells.ptr, 3, style, style, style, style);
        });
        ASSERT_EQ(CellDraws().size(), 3u);
        // x = 0 identifies cell 0. Coming last, the selected cell is painted over its neighbours
        // wherever their looks overlap.
        EXPECT_EQ(CellDraws()[2].x, 0.0f);
        EXPECT_EQ(CellDraws()[2].on, 1);
        EXPECT_EQ(CellDraws()[0].on, 0);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(CellDraws()[i].hover, c.hover[i]) << "enabled " << c.enabled << " draw " << i;
            // No control is hot in this test, so no cell may look pressed.
            EXPECT_EQ(CellDraws()[i].active, 0);
        }
    }
}

TEST_F(ManagedGUIControlsTest, GridBadInputReturnsTheSelectionOrRaises)
{
    ke::GUIStyle* style = Style();
    vantor::Ref<ke::GUI::Contents> cells = Cells(2);
    SetEvent(kRepaintEvent);
    ScopedLogCapture log;
    InGUI([&] {
        // A column count below 1 logs one message and hands the selection back unchanged.
        EXPECT_EQ(ke::GUI::DoButtonGrid(ke::Rect{0, 0, 10, 10}, 3, cells.ptr, 0, style, style, style, style), 3);
        EXPECT_EQ(ke::GUI::DoButtonGrid(ke::Rect{0, 0, 10, 10}, 3, cells.ptr, -1, style, style, style, style), 3);
        // An empty grid also hands the selection back, but silently, so it adds nothing to the log
        // count.
        EXPECT_EQ(ke::GUI::DoButtonGrid(ke::Rect{0, 0, 10, 10}, 4, ke::GUI::Contents::New(0), 2, style, style, style,
                                        style),
                  4);
        // A null array isn't treated as an empty one: it raises.
        const Raised nullCells = Catch([&] { ke::GUI::ButtonGrid(ke::Rect{0, 0, 10, 10}, 0, nullptr, 2, style); });
        EXPECT_EQ(nullCells.className, "NullReferenceException");
    });
    // One message each for the column counts 0 and -1.
    EXPECT_EQ(log.Count(), 2u);
    // Outside a GUI callback.
    const Raised outside = Catch([&] { ke::GUI::ButtonGrid(ke::Rect{0, 0, 10, 10}, 0, cells.ptr, 2, style); });
    // ButtonGrid checks that a GUI callback is running before it does its work, so valid cells
    // don't help here.
    EXPECT_EQ(outside.className, "ArgumentException");
}

TEST_F(ManagedGUIControlsTest, DrawTextureScaleModesShapeTheRecord)
{
    // The draw record is caught on its way out of managed code, which shows the rectangles as the
    // scale modes computed them.
    ReplacedGUICall draw("KavraEngine.Graphics::DrawTexture", ke::icall::Graphics_DrawTexture,
                         reinterpret_cast<const void*>(&RecordDraw));
    ReplacedGUICall blend("KavraEngine.GUI::get_blendMaterial", ke::icall::GUI_get_blendMaterial,
                          reinterpret_cast<const void*>(&NoMaterial));
    vantor::Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
    // Twice as wide as high, while the target is square, so fitting and cropping must give
    // different results.
    texture->Construct(200, 100);
    SetEvent(kRepaintEvent);
    GetGUIState().color = ColorRGBAf(1.0f, 0.5f, -1.0f, 2.0f);
    const ke::Rect position{10, 20, 100, 100};
    ke::GUI::DrawTexture(position, texture.ptr, ke::ScaleMode::ScaleToFit, true);
    ke::GUI::DrawTexture(position, texture.ptr, ke::ScaleMode::ScaleAndCrop, true);
    ke::GUI::DrawTexture(position, texture.ptr, ke::ScaleMode::StretchToFill, true);
    ke::GUI::DrawTexture(position, texture.ptr, static_cast<ke::ScaleMode>(7), true);
    // Four calls but three records: a scale mode outside the known ones draws nothing.
    ASSERT_EQ(DrawnRecords().size(), 3u);
    // Fitting takes the smaller scale, 100 / 200 = 0.5, so the picture is 100 x 50 and is centred:
    // y = 20 + (100 - 50) / 2 = 45. The whole texture is used.
    const ke::InternalDrawTextureArguments& fit = DrawnRecords()[0];
    EXPECT_EQ(fit.screenRect.x, 10.0f);
    EXPECT_EQ(fit.screenRect.y, 45.0f);
    EXPECT_EQ(fit.screenRect.width, 100.0f);
    EXPECT_EQ(fit.screenRect.height, 50.0f);
    EXPECT_EQ(fit.sourceRect.width, 1.0f);
    // Cropping fills the target and trims the source instead. A square shows half of a 2:1
    // texture's width, from 0.25 to 0.75, and its full height.
    const ke::InternalDrawTextureArguments& crop = DrawnRecords()[1];
    EXPECT_EQ(crop.screenRect.y, 20.0f);
    EXPECT_EQ(crop.sourceRect.x, 0.25f);
    EXPECT_EQ(crop.sourceRect.y, 0.0f);
    EXPECT_EQ(crop.sourceRect.width, 0.5f);
    EXPECT_EQ(crop.sourceRect.height, 1.0f);
    EXPECT_EQ(crop.texture, static_cast<ke::Texture*>(texture.ptr));
    // r lowest; negative is 0, above 1 is 255, 0.5 truncates to 127.
    EXPECT_EQ(crop.color.r, 255);
    EXPECT_EQ(crop.color.g, 127);
    EXPECT_EQ(crop.color.b, 0);
    EXPECT_EQ(crop.color.a, 255);
    EXPECT_EQ(crop.leftBorder + crop.rightBorder + crop.topBorder + crop.bottomBorder, 0);

    // Not on other events; a null texture only warns.
    SetEvent(kLayoutEvent);
    ke::GUI::DrawTexture(position, texture.ptr, ke::ScaleMode::ScaleToFit, true);
    SetEvent(kRepaintEvent);
    ScopedLogCapture log;
    ke::GUI::DrawTexture(position, nullptr, ke::ScaleMode::ScaleToFit, true);
    EXPECT_EQ(log.Count(), 1u);
    // Neither the layout event nor the null texture added a record to the three above.
    EXPECT_EQ(DrawnRecords().size(), 3u);
}

TEST_F(ManagedGUIControlsTest, SkinAndCallbackTest)
{
    // Reading the skin needs a running GUI callback, and the message must name OnGUI so that a
    // script's author can tell what is wrong.
    const Raised outside = Catch([&] { ke::GUI::get_skin(); });
    EXPECT_EQ(outside.className, "ArgumentException");
    EXPECT_NE(outside.message.find("OnGUI"), std::string::npos) << outside.message;
    SetEvent(kRepaintEvent);
    InGUI([&] {
        // One pass is open, so the depth is 1.
        EXPECT_EQ(ke::GUIUtility::Internal_GetGUIDepth(), 1);
        vantor::Ref<ke::GUISkin> other = NewSkin();
        ke::GUI::set_skin(other.ptr);
        EXPECT_EQ(ke::GUI::get_skin(), other.ptr);
        // Setting the skin inside a callback also makes it the current one for controls, not just
        // the stored property.
        EXPECT_EQ(ke::GUISkin::current.ptr, other.ptr);
        // No built-in skin in this process: null raises when it would be made current.
        const Raised none = Catch([&] { ke::GUI::set_skin(nullptr); });
        EXPECT_EQ(none.className, "NullReferenceException");
    });
}

TEST_F(ManagedGUIControlsTest, EndGUIFromExceptionKnowsTheExitOneLevelDeep)
{
    vantor::Ref<ke::ExitGUIException> exit = ke::ExitGUIException::New();
    // Builds a chain for the checks below: the exit exception inside one exception, and that one
    // inside another.
    vantor::Ref<vantor::Exception> wrapped = vantor::New<vantor::Exception>();
    wrapped->_innerException = exit.ptr;
    vantor::Ref<vantor::Exception> twice = vantor::New<vantor::Exception>();
    twice->_innerException = wrapped.ptr;
    vantor::Ref<vantor::Exception> other = vantor::New<vantor::Exception>();
    EXPECT_TRUE(ke::GUIUtility::EndGUIFromException(exit.ptr));
    EXPECT_TRUE(ke::GUIUtility::EndGUIFromException(wrapped.ptr));
    // Only the exception itself and its direct inner exception are looked at, so an exit two
    // levels down counts as an ordinary error.
    EXPECT_FALSE(ke::GUIUtility::EndGUIFromException(twice.ptr));
    EXPECT_FALSE(ke::GUIUtility::EndGUIFromException(other.ptr));
    // Null is answered with false and doesn't raise.
    EXPECT_FALSE(ke::GUIUtility::EndGUIFromException(nullptr));
}

TEST_F(ManagedGUIControlsTest, EndGUISelectsTheCacheAndClearsTheTemporariesForAnyLayoutType)
{
    SetEvent(kLayoutEvent);
    for (int32_t layoutType : {3, 1})
    {
        InGUI([&] {
            // EndGUI goes back to the cache of this ID. The pass moves on to 43 below so that
            // there is something to come back from.
            ke::GUIUtility::s_OriginalID = 42;
            ke::GUILayoutUtility::Begin(42);
            ke::GUILayoutUtility::SelectIDList(43, false);
            // Temp writes into a content object shared by all callers, so text left in it would
            // outlast the callback.
            ke::GUIContent::Temp(vantor::StringNew("kept"));
            ke::GUIUtility::EndGUI(layoutType);
        });
        // The shared content object stays, but its text is null again.
        EXPECT_EQ(ke::GUIContent::s_Text->get_text(), nullptr);
        vantor::Ref<ke::GUILayoutUtility::LayoutCache> cache = ke::GUILayoutUtility::SelectIDList(42, false);
        EXPECT_EQ(ke::GUILayoutUtility::current->topLevel.ptr, cache->topLevel.ptr);
    }
}

TEST_F(ManagedGUIControlsTest, LayoutHandsOutTheRectanglesOfTheLastLayoutEvent)
{
    // The screen is fixed at 1024 x 768, because the root group is limited by its size.
    ReplacedGUICall width("KavraEngine.Screen::get_width", ke::icall::Screen_get_width,
                          reinterpret_cast<const void*>(&ScreenWidth));
    ReplacedGUICall height("KavraEngine.Screen::get_height", ke::icall::Screen_get_height,
                           reinterpret_cast<const void*>(&ScreenHeight));
    // The first style has a bottom margin of 3 and the second a top margin of 5, so the space
    // between the two controls shows how margins combine.
    ke::GUIStyle* a = Style(0, 0, 0, 3);
    ke::GUIStyle* b = Style(0, 0, 5, 0);
    // The same sequence serves both events. Layout records one entry per control and repaint hands
    // the entries out in that order, so the two passes must make the same calls.
    auto callback = [&](std::vector<ke::Rect>& rects) {
        ke::GUILayoutUtility::Begin(7);
        ke::GUILayout::BeginVertical(nullptr);
        rects.push_back(ke::GUILayoutUtility::GetRect(50, 10, a, nullptr));
        ke::GUILayout::Space(20);
        rects.push_back(ke::GUILayoutUtility::GetRect(50, 10, b, nullptr));
        ke::GUILayout::BeginHorizontal(nullptr);
        // Takes up the width left over in the row, which pushes the next control to the right.
        ke::GUILayout::FlexibleSpace();
        rects.push_back(ke::GUILayoutUtility::GetRect(30, 10, b, nullptr));
        ke::GUILayout::EndHorizontal();
        ke::GUILayout::EndVertical();
    };
    std::vector<ke::Rect> layout;
    // Controls register first, then Layout() computes the rectangles, all within one pass. The
    // repaint pass below reads the results and doesn't call Layout() again.
    SetEvent(kLayoutEvent);
    InGUI([&] {
        callback(layout);
        ke::GUILayoutUtility::Layout();
    });
    // During the layout event positions aren't known yet, so every control gets the placeholder
    // (0, 0, 1, 1).
    for (const ke::Rect& r : layout)
        EXPECT_TRUE(r.x == 0 && r.y == 0 && r.width == 1 && r.height == 1);
    std::vector<ke::Rect> repaint;
    SetEvent(kRepaintEvent);
    InGUI([&] { callback(repaint); });
    ASSERT_EQ(repaint.size(), 3u);
    EXPECT_EQ(repaint[0].y, 0.0f);
    // 20 plus the greater of 3 and 5 between them.
    EXPECT_EQ(repaint[1].y, 10.0f + 20.0f + 5.0f);
    // The root starts at (0, 0) and is at most the screen wide; the flexible space pushes the last control
    // to the row's right end.
    const ke::Rect top = ke::GUILayoutUtility::current->topLevel->rect;
    EXPECT_EQ(top.x, 0.0f);
    EXPECT_EQ(top.y, 0.0f);
    EXPECT_LE(top.width, 1024.0f);
    // The last control doesn't stretch, so its right edge can meet the row's end only if the
    // flexible space took the rest.
    EXPECT_GT(repaint[2].x, 0.0f);
    EXPECT_EQ(repaint[2].x + repaint[2].width, top.width);

    // Used events return the dummy rectangle.
    std::vector<ke::Rect> used;
    SetEvent(InputEvent::kUsed);
    InGUI([&] { EXPECT_EQ(ke::GUILayoutUtility::GetRect(50, 10, a, nullptr).width, 1.0f); });

    // Another path in the repaint than in the layout event.
    SetEvent(kRepaintEvent);
    InGUI([&] {
        ke::GUILayoutUtility::Begin(7);
        // The layout event recorded a vertical group as the single top-level entry. Asking for a
        // plain rectangle first and then opening a group departs from that order, and the message
        // names the event in which it happened.
        const Raised mismatch = Catch([&] { ke::GUILayoutUtility::GetRect(50, 10, a, nullptr);
                                            ke::GUILayout::BeginVertical(nullptr); });
        EXPECT_EQ(mismatch.className, "ArgumentException");
        EXPECT_NE(mismatch.message.find("Repaint"), std::string::npos) << mismatch.message;
        // Begin(7) starts over with no group opened by the caller, so closing groups runs the
        // group stack out.
        const Raised outsideGroup = Catch([&] {
            ke::GUILayoutUtility::Begin(7);
            ke::GUILayout::EndVertical();
            ke::GUILayout::EndVertical();
        });
        EXPECT_EQ(outsideGroup.className, "InvalidOperationException");
    });
    // GUILayoutEntry is the base of the group class and not a group itself, so it is refused.
    const Raised wrongType = Catch([&] { ke::GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(vantor::ClassOf<ke::GUILayoutEntry>()); });
    EXPECT_EQ(wrongType.className, "ArgumentException");
}
TEST_F(ManagedGUIControlsTest, AuthorizationDialogPlacesItsWindowAndDeniesTooSmallScreens)
{
    ReplacedGUICall width("KavraEngine.Screen::get_width", ke::icall::Screen_get_width,
                          reinterpret_cast<const void*>(&ScreenWidth));
    ReplacedGUICall height("KavraEngine.Screen::get_height", ke::icall::Screen_get_height,
                           reinterpret_cast<const void*>(&ScreenHeight));
    ReplacedGUICall reply("KavraEngine.Application::ReplyToUserAuthorizationRequest",
                          ke::icall::Application_ReplyToUserAuthorizationRequest,
                          reinterpret_cast<const void*>(&RecordReply));
    struct Case
    {
        int32_t width;
        int32_t height;
        float x;
        float y;
        bool denied;
    };
    // The positions agree with whole-number halves: 512 - 192 = 320 and 384 - 77 = 307. A screen
    // of exactly 385 x 155 still fits the window; one unit less in either direction denies the
    // request.
    for (const Case& c : {Case{1024, 768, 320, 307, false}, Case{385, 155, 0, 0, false}, Case{384, 768, 0, 307, true},
                          Case{1024, 154, 320, 0, true}})
    {
        // Set before Start(), which reads the size through the replaced screen calls.
        ScreenSize(0) = c.width;
        ScreenSize(1) = c.height;
        Replies().clear();
        vantor::Ref<ke::UserAuthorizationDialog> dialog = vantor::New<ke::UserAuthorizationDialog>();
        ScopedLogCapture log;
        dialog->Start();
        EXPECT_EQ(dialog->windowRect.x, c.x) << c.width << " x " << c.height;
        EXPECT_EQ(dialog->windowRect.y, c.y) << c.width << " x " << c.height;
        EXPECT_EQ(dialog->windowRect.width, 385.0f);
        EXPECT_EQ(dialog->windowRect.height, 155.0f);
        EXPECT_EQ(dialog->warningIcon.ptr, nullptr);
        // A screen that is too small is answered at once with a refusal that isn't remembered, and
        // one message is logged. Otherwise the answer waits for a button.
        EXPECT_EQ(Replies().size(), c.denied ? 1u : 0u) << c.width << " x " << c.height;
        if (c.denied && !Replies().empty())
        {
            EXPECT_EQ(Replies()[0], std::make_pair(0, 0));
        }
        EXPECT_EQ(log.Count(), c.denied ? 1u : 0u);
    }
    // The size is a static that outlives this test, so the usual screen is put back for the
    // others.
    ScreenSize(0) = 1024;
    ScreenSize(1) = 768;
}

TEST_F(ManagedGUIControlsTest, AuthorizationDialogButtonsReplyAndUnknownModesStopEarly)
{
    ReplacedGUICall reply("KavraEngine.Application::ReplyToUserAuthorizationRequest",
                          ke::icall::Application_ReplyToUserAuthorizationRequest,
                          reinterpret_cast<const void*>(&RecordReply));
    ReplacedGUICall mode("KavraEngine.Application::GetUserAuthorizationRequestMode_Internal",
                         ke::icall::Application_GetUserAuthorizationRequestMode_Internal,
                         reinterpret_cast<const void*>(&PendingMode));
    ke::GUISkin::current = skin;
    // Buttons of a fixed size (no font in this process).
    auto& button = *static_cast<::GUIStyle*>(skin->GetSlot(1)->nativePtr);
    // The size must not depend on text, and it must not be empty, or the clicks on the button
    // centres below would miss.
    button.m_FixedWidth = 60.0f;
    button.m_FixedHeight = 20.0f;
    vantor::Ref<ke::UserAuthorizationDialog> dialog = vantor::New<ke::UserAuthorizationDialog>();
    RequestMode() = 2;
    // Every event follows a layout event, as the GUI manager runs them.
    auto layout = [&] {
        // One complete layout pass of window 0. The later events begin the same window ID and so
        // find the entries made here.
        SetEvent(kLayoutEvent);
        InGUI([&] {
            ke::GUILayoutUtility::BeginWindow(0, ke::GUIStyle::get_none(), nullptr);
            dialog->DoUserAuthorizationDialog(0);
            ke::GUILayoutUtility::Layout();
        });
    };
    layout();
    // The window's group: space, the message row, space, the button row, space.
    vantor::Ref<ke::GUILayoutGroup> window = ke::GUILayoutUtility::current->topLevel;
    ASSERT_EQ(window->entries->Count(), 5);
    vantor::Ref<ke::GUILayoutGroup> buttons =
        static_cast<ke::GUILayoutGroup*>(window->entries->At(3).ptr);
    // Three buttons with a space between each pair, which puts the buttons at the even places 0, 2
    // and 4 used below.
    ASSERT_EQ(buttons->entries->Count(), 5);
    // Press and release on each button in turn: deny, always allow, allow.
    const std::vector<std::pair<int, std::pair<int32_t, int32_t>>> presses = {{0, {0, 0}}, {2, {1, 1}}, {4, {1, 0}}};
    // Each entry pairs a button's place in the row with the expected reply, granted first and
    // remember second.
    for (const auto& press : presses)
    {
        Replies().clear();
        layout();
        // Fetched again after the layout pass, because the groups read earlier belong to the
        // previous pass.
        buttons = static_cast<ke::GUILayoutGroup*>(ke::GUILayoutUtility::current->topLevel->entries->At(3).ptr);
        const ke::Rect r = buttons->entries->At(press.first)->rect;
        for (InputEvent::Type type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
        {
            layout();
            // Has to follow layout(), which overwrites the event with a layout event. The point is
            // the button's centre.
            SetEvent(type, r.x + r.width * 0.5f, r.y + r.height * 0.5f);
            InGUI([&] {
                ke::GUILayoutUtility::BeginWindow(0, ke::GUIStyle::get_none(), nullptr);
                dialog->DoUserAuthorizationDialog(0);
            });
        }
        // Two events but one reply: the press makes the button hot and the release answers.
        ASSERT_EQ(Replies().size(), 1u) << "button " << press.first << " at " << r.x << ", " << r.y << ", " << r.width
                                        << ", " << r.height;
        EXPECT_EQ(Replies()[0], press.second) << "button " << press.first;
    }

    // Modes outside 1 to 3 leave the row and the column open and draw no buttons.
    for (int32_t unknown : {0, 9})
    {
        // 0 and 9 lie on either side of the known modes.
        RequestMode() = unknown;
        SetEvent(kLayoutEvent);
        InGUI([&] {
            ke::GUILayoutUtility::BeginWindow(0, ke::GUIStyle::get_none(), nullptr);
            dialog->DoUserAuthorizationDialog(0);
            // The window's own group plus the column and the row that are still open make three.
            EXPECT_EQ(ke::GUILayoutUtility::current->layoutGroups->Count(), 3);
        });
    }
}

// A window function that raises: the exception leaves the window call for the engine (which logs it and
// ends the GUI), and the skin stays the one the window set.
TEST_F(ManagedGUIControlsTest, AWindowFunctionThatRaisesLeavesTheWindowsSkinAndTheExceptionToTheEngine)
{
    ReplacedGUICall mode("KavraEngine.Application::GetUserAuthorizationRequestMode_Internal",
                         ke::icall::Application_GetUserAuthorizationRequestMode_Internal,
                         reinterpret_cast<const void*>(&PendingMode));
    RequestMode() = 1;
    ke::GUISkin::current = skin;
    vantor::Ref<ke::UserAuthorizationDialog> dialog = vantor::New<ke::UserAuthorizationDialog>();
    // Looked up by name and parameter count, as a script method is, so renaming the method would
    // make this return null.
    const vantor::Method* method =
        vantor::FindMethod(vantor::ClassOf<ke::UserAuthorizationDialog>(), "DoUserAuthorizationDialog", 1);
    ASSERT_NE(method, nullptr);
    // The delegate is bound to the dialog, so the window call reaches the dialog through the same
    // kind of object that a script passes.
    vantor::Ref<ke::GUI::WindowFunction> function = vantor::DelegateNew<ke::GUI::WindowFunction>(dialog.ptr, method);
    // A second skin, different from the fixture's, so the checks at the end can tell which of the
    // two is in force.
    vantor::Ref<ke::GUISkin> windowSkin = NewSkin();
    // A repaint of a window never laid out: the function's first layout control finds no entry and raises.
    SetEvent(kRepaintEvent);
    InGUI([&] {
        // Starts from the fixture's skin, so finding the window's skin afterwards proves that the
        // call changed it.
        ke::GUI::set_skin(skin.ptr);
        const Raised raised = Catch([&] {
            // Window ID 7 has no layout pass in this test. The exception is caught inside the
            // pass, so the pass still closes in order.
            ke::GUI::CallWindowDelegate(function.ptr, 7, windowSkin.ptr, 0, 0.0f, 0.0f, ke::GUIStyle::get_none());
        });
        EXPECT_EQ(raised.className, "ArgumentException") << raised.message;
        // The exception leaves before anything puts the earlier skin back, in the property as well
        // as in the current skin.
        EXPECT_EQ(ke::GUI::get_skin(), windowSkin.ptr);
        EXPECT_EQ(ke::GUISkin::current.ptr, windowSkin.ptr);
    });
}
} // namespace
} // namespace enginetest
