/*
 * Transfers the product-wide settings, keeps two of them in range and hands the default cursor to
 * the platform. One shared services pointer links this code to the engine: while it is null,
 * ApplyCursor does nothing and the active colour space reads as 0, so SetSettingsServices has to
 * run before either can take effect. The cursor is applied at two moments, after class
 * initialisation and after a load in awake mode 1 or 2 when a graphics device exists.
 */
#include "Runtime/Player/Settings/PlayerSettings.h"

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Player/Settings/SettingsServices.h"

namespace
{
// Nothing here deletes the object, so whoever sets it keeps ownership and has to replace the
// pointer before destroying the object. QualitySettings shares it through GetSettingsServices.
ISettingsServices* s_SettingsServices = nullptr;
}

void SetSettingsServices(ISettingsServices* services)
{
    s_SettingsServices = services;
}

ISettingsServices* GetSettingsServices()
{
    return s_SettingsServices;
}

// The template body is in this source file, so other files can use it only with transfer types
// instantiated here.
template <class TransferFunction> void StoredVector2f::Transfer(TransferFunction& transfer)
{
    transfer.AddMetaFlag(kMetaValueStructure);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
}

// The stored names are the ratios as text, which the members cannot copy because a C++ name cannot
// contain a colon. Changing a string here breaks the match for data looked up by name.
template <class TransferFunction> void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_4_3, "4:3");
    transfer.Transfer(m_5_4, "5:4");
    transfer.Transfer(m_16_10, "16:10");
    transfer.Transfer(m_16_9, "16:9");
    transfer.Transfer(m_Others, "Others");
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode) {}

// The sequence of calls is the stored layout. Adding, removing or moving a call shifts what
// follows for a reader that goes by position, and a changed string loses the match for one that
// goes by name. Align follows runs of bools so that the next field starts on a boundary.
template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_TargetGlesGraphics, "targetGlesGraphics");
    // The replacement below has to come after this call because it edits the value just read: data
    // holding 9000 leaves 4 in the member.
    transfer.Transfer(m_TargetIOSGraphics, "targetIOSGraphics");
    // Former value of the newest iOS graphics API.
    if (m_TargetIOSGraphics == 9000)
        m_TargetIOSGraphics = 4;
    // As above, the member is edited after the read. A stored 1 is held as 6 and a stored 2 as 0,
    // so GetTargetResolution gives neither 1 nor 2 after a load.
    transfer.Transfer(m_TargetResolution, "targetResolution");
    // Former resolution choices folded into the current ones.
    if (m_TargetResolution == 2)
        m_TargetResolution = 0;
    else if (m_TargetResolution == 1)
        m_TargetResolution = 6;
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    transfer.Transfer(m_DefaultCursor, "defaultCursor");
    transfer.Transfer(m_CursorHotspot, "cursorHotspot");
    transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(m_IOSShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(m_AllowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(m_AllowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(m_AllowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(m_AllowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
    transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(m_Use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    // Nineteen bools run from here to m_VisibleInBackground. At one byte each they end on an odd
    // offset, which the Align before macFullscreenMode pads out.
    transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(m_DefaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(m_RunInBackground, "runInBackground");
    transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
    // This name and the next contain spaces, unlike their neighbours. They have to keep that
    // spelling to match data already stored.
    transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
    transfer.Transfer(m_PrepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(m_EnableHWStatistics, "enableHWStatistics");
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    transfer.Transfer(m_StripPhysics, "stripPhysics");
    transfer.Transfer(m_ForceSingleInstance, "forceSingleInstance");
    transfer.Transfer(m_ResizableWindow, "resizableWindow");
    // The slot has to stay even without a user: dropping it would move m_GpuSkinning and the bools
    // after it forward by one place.
    transfer.Transfer(m_ReservedToggle, "reservedToggle");
    transfer.Transfer(m_GpuSkinning, "gpuSkinning");
    transfer.Transfer(m_XboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(m_XboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(m_XboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(m_VisibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(m_MacFullscreenMode, "macFullscreenMode");
    transfer.Transfer(m_D3D9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(m_D3D11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(m_XboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(m_XboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(m_XboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(m_VideoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();
    transfer.Transfer(m_IPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(m_MetroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(m_MetroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

template <class T> static T ClampInt(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored rendering path of 5 becomes 2 and one of -1 becomes 0. The colour space ends up as
    // 0 or 1 in the same way.
    m_RenderingPath = ClampInt(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = ClampInt(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::ApplyCursor() const
{
    // Without services the call does nothing and the cursor is not remembered for later. The test
    // for a graphics device is in OnAfterLoad, not here.
    if (s_SettingsServices != nullptr)
        s_SettingsServices->SetCursor(m_DefaultCursor.instanceID, GetCursorHotspot());
}

void PlayerSettings::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // The null test has to stand before HasGraphicsDevice, which is then skipped when there are no
    // services. Other awake modes leave the cursor as it is.
    if ((awakeMode == 1 || awakeMode == 2) && s_SettingsServices != nullptr &&
        s_SettingsServices->HasGraphicsDevice())
        ApplyCursor();
}

bool PlayerSettings::IsOrientationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return m_AllowedAutorotateToPortrait;
    case 1:
        return m_AllowedAutorotateToPortraitUpsideDown;
    case 2:
        return m_AllowedAutorotateToLandscapeRight;
    case 3:
        return m_AllowedAutorotateToLandscapeLeft;
    // The initial m_DefaultScreenOrientation of 4 would also land here, since only 0 to 3 name a
    // single allowed direction.
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

int PlayerSettings::GetActiveColorSpace() const
{
    // The conditional applies to the whole && expression, so missing services and a device without
    // linear rendering both give 0. The stored choice is left unchanged and shows again once
    // linear rendering is supported.
    return s_SettingsServices != nullptr && s_SettingsServices->SupportsLinearRendering() ? m_ActiveColorSpace
                                                                                          : 0;
}

void PlayerSettings::InitializeClass()
{
    // Each pair gives the former name first and the current one second. The second has to equal
    // the string used in Transfer, or the converted value finds no field.
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    // The engine's active colour space reads the stored setting through this once the device renders
    // linear.
    SetColorSpaceSettingReader([](Object& settings)
                               { return static_cast<PlayerSettings&>(settings).m_ActiveColorSpace; });
}

void PlayerSettings::PostInitializeClass()
{
    // If there is no settings object yet, nothing happens here and a later OnAfterLoad can still
    // apply the cursor.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyCursor();
}

PlayerSettings& GetPlayerSettings()
{
    // The static_cast does not test the type, so the slot has to hold a PlayerSettings.
    return static_cast<PlayerSettings&>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // This cast checks the type and can give null, so callers have to test the result, as
    // PostInitializeClass does.
    return ObjectDynamicCast<PlayerSettings>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}
