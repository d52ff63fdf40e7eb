/*
 * Stores the function tables that the platform layers hand in, together with the abort hook, and
 * gives them to the bindings on request. Setters copy the whole table, so the caller's own may go
 * away afterwards. Getters return a reference to the stored table, so a reference kept across a
 * later set sees the new entries. Nothing here locks.
 */
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace
{
// The members' null defaults make each table readable before its setter has run; readers test the
// entry they need.
ApplicationHostFunctions s_Application;
DisplayHostFunctions s_Display;
ScreenHostFunctions s_Screen;
InputHostFunctions s_Input;
GameCenterHostFunctions s_GameCenter;
AbortProcessHook s_AbortProcessHook = nullptr;
} // namespace

void SetApplicationHostFunctions(const ApplicationHostFunctions* functions)
{
    // Replaces the table as a whole: a new one that fills only openURL also clears an
    // internetReachability set earlier.
    s_Application = functions != nullptr ? *functions : ApplicationHostFunctions();
}

const ApplicationHostFunctions& GetApplicationHostFunctions()
{
    return s_Application;
}

void SetDisplayHostFunctions(const DisplayHostFunctions* functions)
{
    s_Display = functions != nullptr ? *functions : DisplayHostFunctions();
}

const DisplayHostFunctions& GetDisplayHostFunctions()
{
    return s_Display;
}

void SetScreenHostFunctions(const ScreenHostFunctions* functions)
{
    s_Screen = functions != nullptr ? *functions : ScreenHostFunctions();
}

const ScreenHostFunctions& GetScreenHostFunctions()
{
    return s_Screen;
}

void SetInputHostFunctions(const InputHostFunctions* functions)
{
    s_Input = functions != nullptr ? *functions : InputHostFunctions();
}

const InputHostFunctions& GetInputHostFunctions()
{
    return s_Input;
}

void SetGameCenterHostFunctions(const GameCenterHostFunctions* functions)
{
    s_GameCenter = functions != nullptr ? *functions : GameCenterHostFunctions();
}

const GameCenterHostFunctions& GetGameCenterHostFunctions()
{
    return s_GameCenter;
}

void SetAbortProcessHook(AbortProcessHook hook)
{
    s_AbortProcessHook = hook;
}

AbortProcessHook GetAbortProcessHook()
{
    return s_AbortProcessHook;
}
