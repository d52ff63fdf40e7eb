#pragma once

// Test helper: a fresh screen state and screen manager while alive; both gone afterwards.

#include "Runtime/iOS/ScreenManagerIPhone.h"

struct ScopedScreenManager
{
    ScopedScreenManager()
    {
        ResetScreenState();
        InitScreenManager();
    }
    ~ScopedScreenManager()
    {
        ReleaseScreenManager();
        ResetScreenState();
    }
    ScopedScreenManager(const ScopedScreenManager&) = delete;
    ScopedScreenManager& operator=(const ScopedScreenManager&) = delete;
};
