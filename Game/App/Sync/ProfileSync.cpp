#include "Game/App/Sync/ProfileSync.h"

#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::Method;

bool ProfileSync::DownloadNeeded;
bool ProfileSync::UploadNeeded;
bool ProfileSync::ConflictPending;
vantor::Ref<vantor::ManagedString> ProfileSync::ServerSummary;

namespace
{
void ProfileSync_cctor(void*, const Method*)
{
    ProfileSync::DownloadNeeded = false;
    ProfileSync::UploadNeeded = false;
    ProfileSync::ConflictPending = false;
    ProfileSync::ServerSummary = vantor::StringNew("");
}
void ProfileSync_ctor(ProfileSync*, const Method*) {}
} // namespace

void ProfileSync::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<ProfileSync>());
}

VANTOR_CLASS_BEGIN(ProfileSync, "", "ProfileSync", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(DownloadNeeded, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(UploadNeeded, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(ConflictPending, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(ServerSummary, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &ProfileSync_cctor)
VANTOR_METHOD(".ctor", &ProfileSync_ctor)
VANTOR_CLASS_END()
} // namespace game
