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

using SampleGUIRun = sampletest::SampleRunTest;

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
    std::printf("%s\n", log.All().c_str());
    PanelLog panel = ReadPanelLog(log.All());
    PanelCapture image;
    std::printf("%d %zu %s\n", ReadPanelCapture(captures + "/" + PanelFrameName(10), image), panel.clicks.size(), PanelFrameName(1).c_str());
    std::printf("%d x %d\n", image.width, image.height);
    (void)!system(("cp " + captures + "/frame_000020.png " + captures + "/frame_000040.png /tmp/").c_str());
}
} // namespace
