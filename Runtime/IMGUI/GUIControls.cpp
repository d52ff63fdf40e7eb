#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Player/Input/InputEvent.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
bool Contains(const Rectf& r, float x, float y)
{
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// The text-mesh cache's rows as the text layer keeps them, the default GUI font and the GUI manager's
// frame: its creation and release, the queued input events, the mouse use and the repaint (also the
// screenshot's). The frame rows do nothing while there is no manager.
class GUIServices : public TextMeshCacheServices
{
public:
    void SetDefaultGUIFont(Object* font) override { SetDefaultFont(dynamic_cast<Font*>(font)); }
    void CreateGUIManager() override { ::CreateGUIManager(); }
    void ReleaseGUIManager() override { DestroyGUIManager(); }
    void DispatchQueuedInputEvents() override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->DispatchQueuedEvents();
    }
    bool GetMouseUsed() override
    {
        const GUIManager* manager = GetGUIManagerPtr();
        return manager != nullptr && manager->GetMouseUsed();
    }
    void RepaintGUI() override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->Repaint();
    }
};
} // namespace

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    InputEvent& event = state.GetCurrentEvent();
    if (event.type != 7)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    if (content.tooltip.text == nullptr || content.tooltip.length <= 0)
        return;
    const float x = event.mousePosition[0], y = event.mousePosition[1];
    if (Contains(rect, x, y) && Contains(state.clip.GetVisibleRect(), x, y))
        state.SetTooltip(content.tooltip);
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    const int32_t id = state.GetControlID(kGUIButtonHint, 0, rect);
    InputEvent& event = state.GetCurrentEvent();
    SharedGUIState& shared = *state.shared;
    // A rect that is not a number contains no point: such a button is never hot and never clicked.
    const bool inside = Contains(rect, event.mousePosition[0], event.mousePosition[1]);
    switch (GetEventTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        if (inside)
        {
            shared.hotControl = id;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (shared.hotControl != id)
            return false;
        shared.hotControl = 0;
        event.type = InputEvent::kUsed;
        if (!inside)
            return false;
        state.changed = 1;
        return true;
    case 3:
        if (shared.hotControl == id)
            event.type = InputEvent::kUsed;
        return false;
    case 4:
        if (event.character != 32 || state.keyboardControl != id)
            return false;
        event.type = InputEvent::kUsed;
        state.changed = 1;
        return true;
    case 7:
        style.DrawWithControlID(state, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

void InstallGUIServices()
{
    static GUIServices s_Services;
    SetGUIServices(&s_Services);
}
