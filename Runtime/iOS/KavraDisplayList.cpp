#include "Runtime/iOS/KavraDisplayList.h"

#include <vector>

#include "Platform/Host/Screen.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
bool s_DisplaysUpdated = false;

bool IsAvailable(Screen* screen)
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    return shell.isDisplayAvailable != nullptr && shell.isDisplayAvailable(screen);
}
} // namespace

void SetDisplaysUpdatedFlag()
{
    s_DisplaysUpdated = true;
}

bool TakeDisplaysUpdatedFlag()
{
    bool updated = s_DisplaysUpdated;
    s_DisplaysUpdated = false;
    return updated;
}

void KavraUpdateDisplayList()
{
    SetDisplaysUpdatedFlag();
    std::vector<Screen*> screens = Screen::Screens();
    int count = 0;
    for (Screen* screen : screens)
        count += IsAvailable(screen) ? 1 : 0;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.display_RecreateDisplayList.method == nullptr)
        return;
    constexpr int kHandleSize = 8;
    ScriptingArrayPtr handles = ScriptingArrayNew(classes.intptr, kHandleSize, count);
    if (handles == nullptr)
        return;
    int index = 0;
    for (Screen* screen : screens)
        if (IsAvailable(screen))
            *static_cast<void**>(ScriptingArrayElementAddress(handles, index++, kHandleSize)) = screen;
    ScriptingInvocation invocation(classes.display_RecreateDisplayList);
    invocation.arguments.AddArray(handles);
    invocation.Invoke();
}
