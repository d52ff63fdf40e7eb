#pragma once

// Native stand-ins for script behaviours with an OnGUI, for the GUI manager's tests: each runs its GUI
// code between the same begin and end calls a script's OnGUI does, sets the depth it was given and logs
// "<name>:<event type>"; the resolver answers the manager for their nodes.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"

namespace guimanagertest
{
struct StandIn;

inline std::vector<std::string>& GUILog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

inline std::map<const BehaviourListNode*, StandIn*>& StandIns()
{
    static std::map<const BehaviourListNode*, StandIn*> s_StandIns;
    return s_StandIns;
}

// A behaviour with an OnGUI: its name, whether it uses GUI layout, the depth its GUI code sets and what the
// code does beyond logging "<name>:<event type>".
struct StandIn
{
    StandIn(std::string n, bool layout, int32_t d = 1) : name(std::move(n)), usesLayout(layout), depth(d)
    {
        StandIns()[&node] = this;
    }
    ~StandIn() { StandIns().erase(&node); }

    BehaviourListNode node;
    std::string name;
    bool usesLayout;
    int32_t depth;
    std::function<void(GUIState&)> code;
    ControlIDList ids;
    bool logged = true;
};

inline bool RunStandIn(BehaviourListNode& object, int, int)
{
    StandIn& self = *StandIns().at(&object);
    const ScriptBehaviourServices& services = GetBridgeBehaviourServices();
    GUIState& state = GetGUIState();
    services.beginOnGUI();
    services.beginObjectState(self.ids);
    state.depth = self.depth;
    if (self.logged)
        GUILog().push_back(self.name + ":" + std::to_string(int(state.GetCurrentEvent().type)));
    if (self.code)
        self.code(state);
    services.endObjectState();
    services.endOnGUI();
    return state.GetCurrentEvent().type == InputEvent::kUsed;
}

inline ControlIDList* StandInIDs(BehaviourListNode& object)
{
    return &StandIns().at(&object)->ids;
}

inline bool ResolveStandIn(BehaviourListNode& node, GUIObjectFunctions& out)
{
    auto found = StandIns().find(&node);
    if (found == StandIns().end())
        return false;
    out.usesLayout = found->second->usesLayout;
    out.runGUI = &RunStandIn;
    out.getIDList = &StandInIDs;
    return true;
}
} // namespace guimanagertest
