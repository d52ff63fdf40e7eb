// Immediate-mode GUI in a player run on the sample bundle: in the first frame a game object with the sample
// GUIPanel is added; the player's GUI frame runs its OnGUI with the built-in default skin. The capture
// shows the buttons' backgrounds at the rectangles the layout gave them, a scripted tap on the second
// button makes it answer true in one frame only, and the window's button moves with the window's rectangle.

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"
#include "Tools/SampleData/Tests/SampleRunSupport.h"

namespace
{
int s_PanelFrame = 0;
bool s_PanelAdded = false;
// The panel's window before and after it moves, and the frame it moves in.
const kavraengine::Rect kPanelWindow{150.0f, 300.0f, 140.0f, 80.0f};
constexpr int kPanelMoveFrame = 30;
constexpr float kPanelMoveBy = 60.0f;

void AddPanelInTheFirstFrame()
{
    if (++s_PanelFrame != 1)
        return;
    GameObject* panel = CreateGameObjectWithComponents("Panel", "Transform", nullptr);
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingFindAssemblyImage(samplescripts::kImageName),
                                                     samplescripts::kNamespace, "GUIPanel");
    ScriptAsset* script = CreateScriptAssetForClass(klass);
    panel->Deactivate();
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    panel->AttachComponent(*behaviour);
    auto* managed = static_cast<samplescripts::GUIPanel*>(behaviour->GetInstance());
    ASSERT_NE(managed, nullptr);
    managed->windowRect = kPanelWindow;
    managed->moveFrame = kPanelMoveFrame;
    managed->moveBy = kPanelMoveBy;
    panel->Activate();
    s_PanelAdded = true;
}

struct PanelRect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// What the panel logged: per frame, its column's rectangles, its window's, and the buttons clicked.
struct PanelLog
{
    std::map<int, std::vector<PanelRect>> columns;
    std::map<int, PanelRect> windows;
    std::vector<std::pair<int, std::string>> clicks;
};

PanelLog ReadPanelLog(const std::string& all)
{
    PanelLog log;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("GUI: ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(5));
        int frame = 0;
        std::string what;
        fields >> frame >> what;
        PanelRect rect;
        if (what == "column")
        {
            size_t index = 0;
            fields >> index >> rect.x >> rect.y >> rect.width >> rect.height;
            std::vector<PanelRect>& column = log.columns[frame];
            if (column.size() <= index)
                column.resize(index + 1);
            column[index] = rect;
        }
        else if (what == "window")
        {
            fields >> rect.x >> rect.y >> rect.width >> rect.height;
            log.windows[frame] = rect;
        }
        else if (what == "clicked")
        {
            std::string button;
            fields >> button;
            log.clicks.emplace_back(frame, button);
        }
    }
    return log;
}

struct PanelCapture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first

    std::vector<int> At(float x, float y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

bool ReadPanelCapture(const std::string& path, PanelCapture& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

std::string PanelFrameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06d.png", frame);
    return name;
}

class SampleGUIRun : public sampletest::SampleRunTest
{
protected:
    void TearDown() override
    {
        // The layout caches of the run (kept for the process, by instance ID) own native offsets: dropped,
        // collected and finalised before the next run and the leak check.
        kavraengine::GUILayoutUtility::storedLayouts = nullptr;
        kavraengine::GUILayoutUtility::storedWindows = nullptr;
        kavraengine::GUILayoutUtility::current = nullptr;
        vantor::CollectGarbage();
        vantor::RunPendingFinalizers();
        sampletest::SampleRunTest::TearDown();
    }
};

TEST_F(SampleGUIRun, ALayoutColumnAndAWindowDrawAndTheTappedButtonClicksOnce)
{
    s_PanelFrame = 0;
    s_PanelAdded = false;
    const std::string script = folder / "tap.script";
    {
        std::ofstream file(script);
        file << "@0.4s touch 0 began 15 38\n"
                "@0.5s touch 0 ended 15 38\n";
    }
    const std::string captures = folder / "Captures";
    options.frames = 50;
    options.extra = {"--script", script, "--capture", "--capture-every", "10", "--capture-dir", captures};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &AddPanelInTheFirstFrame;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_PanelAdded);
    const PanelLog panel = ReadPanelLog(log.All());

    // One click, of the tapped button, in one frame.
    ASSERT_EQ(panel.clicks.size(), 1u) << log.All();
    EXPECT_EQ(panel.clicks[0].second, "Second");
    // The column: the label and the two buttons stacked from the screen's top left corner, the same in
    // every repaint.
    ASSERT_EQ(panel.columns.count(20), 1u) << log.All();
    const std::vector<PanelRect> column = panel.columns.at(20);
    ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(column[0].x, 0.0f);
    EXPECT_EQ(column[0].y, 0.0f);
    for (size_t i = 1; i < column.size(); ++i)
    {
        EXPECT_GT(column[i].y, column[i - 1].y + column[i - 1].height) << i;
        EXPECT_GT(column[i].width, 0.0f);
        EXPECT_GT(column[i].height, 0.0f);
    }
    for (const auto& [frame, rects] : panel.columns)
        ASSERT_EQ(rects.size(), 3u) << frame;
    // The tap (in points, two pixels each) fell on the second button.
    EXPECT_TRUE(column[2].Contains(30.0f, 76.0f));
    EXPECT_FALSE(column[1].Contains(30.0f, 76.0f));
    // The window stands where the behaviour puts it, moved from its frame on.
    ASSERT_EQ(panel.windows.count(20), 1u);
    ASSERT_EQ(panel.windows.count(40), 1u);
    EXPECT_EQ(panel.windows.at(20).x, kPanelWindow.x);
    EXPECT_EQ(panel.windows.at(40).x, kPanelWindow.x + kPanelMoveBy);
    EXPECT_EQ(panel.windows.at(40).y, kPanelWindow.y);

    PanelCapture before, after;
    ASSERT_TRUE(ReadPanelCapture(captures + "/" + PanelFrameName(20), before));
    ASSERT_TRUE(ReadPanelCapture(captures + "/" + PanelFrameName(40), after));
    ASSERT_GE(before.width, 400);
    ASSERT_GE(before.height, 400);
    // The clear colour, far from anything drawn.
    const std::vector<int> clear = before.At(float(before.width - 5), float(before.height - 5));
    // Each button's background fills its rectangle (inside its frame, left of its text); the gap below it
    // and the space right of it show the screen behind.
    for (size_t i = 1; i < column.size(); ++i)
    {
        const PanelRect& button = column[i];
        EXPECT_NE(before.At(button.x + 4, button.y + 4), clear) << i;
        EXPECT_NE(before.At(button.x + 4, button.y + button.height - 5), clear) << i;
        EXPECT_EQ(before.At(button.x + button.width + 3, button.y + button.height / 2), clear) << i;
        EXPECT_EQ(before.At(button.x + 4, button.y + button.height + 1), clear) << i;
    }
    EXPECT_EQ(before.At(column[1].x + 4, column[1].y + 4), after.At(column[1].x + 4, column[1].y + 4));
    // The window's button (at (10, 25) of the window) moved with the window: its fill is where the window
    // now puts it, and no longer where it stood before.
    const float buttonX = kPanelWindow.x + 10 + 4, buttonY = kPanelWindow.y + 25 + 4;
    const std::vector<int> inside = before.At(buttonX, buttonY);
    EXPECT_NE(inside, clear);
    EXPECT_EQ(after.At(buttonX + kPanelMoveBy, buttonY), inside);
    EXPECT_NE(after.At(buttonX, buttonY), inside);
}
} // namespace
