#pragma once

// The profile synchronisation scene's behaviour. Its flags outlive the scene: the login forms set
// DownloadNeeded, profile changes set UploadNeeded (scene navigation detours through the scene while it
// is set), ConflictPending says the server holds a profile with more play time that the player kept
// out, and ServerSummary describes that profile for the choice popups.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct ProfileSync : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ProfileSync);

    static bool DownloadNeeded;
    static bool UploadNeeded;
    static bool ConflictPending;
    static vantor::Ref<vantor::ManagedString> ServerSummary; // the empty text until a comparison

    static void EnsureInitialized();
};
} // namespace game
