#include "Classes/HeadlessShell.h"

#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"

HeadlessShellServices::HeadlessShellServices(const std::string& preferencesFolder)
{
    if (preferencesFolder.empty())
        return;
    PlayerPrefs::SetStorePath(AppendPathName(preferencesFolder, "preferences.bin").c_str());
    m_OwnsPreferencesPath = true;
}

HeadlessShellServices::~HeadlessShellServices()
{
    if (m_OwnsPreferencesPath)
        PlayerPrefs::SetStorePath("");
}

void HeadlessShellServices::DeliverQueuedScriptMessages()
{
    GetMessageQueue().DeliverAll();
}
