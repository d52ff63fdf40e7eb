/*
 * Lays out the settings object and the three small value types embedded in it, with the value each
 * field has before data is loaded. Transfer overwrites the fields, CheckConsistency narrows two of
 * them, and most getters just return a member. GetActiveColorSpace and IsOrientationAllowed are
 * different: they decide by the device or by an index. The fields are public, so code can also
 * write them without passing through the checks.
 */
#pragma once
// The product-wide settings stored with the project (manager-context slot 0): names, default screen
// size and orientation, allowed auto-rotations, rendering paths, colour space, display buffers, the
// default cursor and many switches of other platforms, which are stored and read unchanged.
#include <cstdint>
#include <string>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/Math/Vector2f.h"

// A reference to the cursor texture, stored as "PPtr<Texture2D>".
struct CursorTextureReference
{
    // An id, not a pointer. ApplyCursor passes it on without checking that a texture with this id
    // exists.
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
};

// Storage form of the cursor hotspot. It carries the stored type name and the Transfer routine,
// and GetCursorHotspot turns it into the maths type Vector2f.
struct StoredVector2f
{
    float x = 0.0f;
    float y = 0.0f;
    // True to the contents, which are two floats. Adding a member that refers to an object would
    // mean changing this flag as well.
    static constexpr bool kMightContainReference = false;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Five independent switches, all on until data says otherwise. The stored names are ratio texts,
// so m_16_9 is stored as 16:9.
struct AspectRatios
{
    bool m_4_3 = true;
    bool m_5_4 = true;
    bool m_16_10 = true;
    bool m_16_9 = true;
    bool m_Others = true;
    static constexpr bool kMightContainReference = false;
    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)

    PlayerSettings(MemoryLabel label, ObjectCreateMode mode);
    ~PlayerSettings() override = default;

    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    // Has to run after m_RenderingPath or m_ActiveColorSpace is assigned directly, because the
    // assignment itself does not clamp.
    void CheckConsistency() override;

    // 0 portrait, 1 upside down, 2 landscape right, 3 landscape left; anything else logs
    // "orientation out of range" and gives false.
    bool IsOrientationAllowed(int orientation) const;
    // The stored colour space when the device renders linear, else 0 (gamma).
    int GetActiveColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    int GetRenderingPath() const { return m_RenderingPath; }
    int GetDefaultScreenOrientation() const { return m_DefaultScreenOrientation; }
    int GetTargetIOSGraphics() const { return m_TargetIOSGraphics; }
    int GetTargetResolution() const { return m_TargetResolution; }
    int GetAccelerometerFrequency() const { return m_AccelerometerFrequency; }
    // This getter and the next two return a reference to the member, which shows later changes and
    // is valid only as long as the settings object lives.
    const std::string& GetCompanyName() const { return m_CompanyName; }
    const std::string& GetProductName() const { return m_ProductName; }
    const std::string& GetBundleIdentifier() const { return m_IPhoneBundleIdentifier; }
    int GetDefaultScreenWidth() const { return m_DefaultScreenWidth; }
    int GetDefaultScreenHeight() const { return m_DefaultScreenHeight; }
    bool GetMobileMTRendering() const { return m_MobileMTRendering; }
    bool GetUse32BitDisplayBuffer() const { return m_Use32BitDisplayBuffer; }
    bool GetUse24BitDepthBuffer() const { return m_Use24BitDepthBuffer; }
    bool GetUseOSAutorotation() const { return m_UseOSAutorotation; }
    // An int, not a bool: it starts at -1, which would count as true if a caller tested it as a
    // plain condition.
    int GetIOSShowActivityIndicatorOnLoading() const { return m_IOSShowActivityIndicatorOnLoading; }
    bool GetEnableHWStatistics() const { return m_EnableHWStatistics; }
    bool GetRunInBackground() const { return m_RunInBackground; }
    bool GetOverrideIPodMusic() const { return m_OverrideIPodMusic; }
    bool GetPrepareIOSForRecording() const { return m_PrepareIOSForRecording; }
    int GetDefaultCursorID() const { return m_DefaultCursor.instanceID; }
    // Builds a new value, so changing the result does not change the stored hotspot.
    Vector2f GetCursorHotspot() const { return Vector2f(m_CursorHotspot.x, m_CursorHotspot.y); }

    // Sets the platform cursor from "defaultCursor" and "cursorHotspot".
    void ApplyCursor() const;

    // Class callbacks: former field names; the cursor once every class is initialised.
    static void InitializeClass();
    // RegisterSettingsClasses hands this and InitializeClass to the class callbacks.
    static void PostInitializeClass();

    // Stored fields, in transfer order.
    bool m_AndroidProfiler = false;
    // The initial 4 is outside the 0 to 3 that IsOrientationAllowed accepts, so compare it before
    // passing it there.
    int m_DefaultScreenOrientation = 4;
    int m_TargetDevice = 2;
    int m_TargetGlesGraphics = 1;
    int m_TargetIOSGraphics = -1;
    int m_TargetResolution = 0;
    int m_AccelerometerFrequency = 60;
    std::string m_CompanyName;
    std::string m_ProductName;
    CursorTextureReference m_DefaultCursor;
    StoredVector2f m_CursorHotspot;
    int m_DefaultScreenWidth = 1024;
    int m_DefaultScreenHeight = 768;
    // The web size is stored apart from the default size, 960 by 600 against 1024 by 768.
    // InitializeClass registers former names for this pair only.
    int m_DefaultScreenWidthWeb = 960;
    int m_DefaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    // The raw stored choice. GetActiveColorSpace can give 0 while this holds 1, so use the getter
    // to learn what is in effect.
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int m_IOSShowActivityIndicatorOnLoading = -1;
    int m_AndroidShowActivityIndicatorOnLoading = -1;
    int m_DisplayResolutionDialog = 1;
    // In these four, right comes before left, in step with orientation indices 2 and 3. Swapping
    // them would also change the order of the declared fields against Transfer.
    bool m_AllowedAutorotateToPortrait = true;
    bool m_AllowedAutorotateToPortraitUpsideDown = true;
    bool m_AllowedAutorotateToLandscapeRight = true;
    bool m_AllowedAutorotateToLandscapeLeft = true;
    bool m_UseOSAutorotation = true;
    bool m_Use32BitDisplayBuffer = true;
    bool m_Use24BitDepthBuffer = true;
    bool m_DefaultIsFullScreen = true;
    bool m_DefaultIsNativeResolution = true;
    bool m_RunInBackground = false;
    bool m_CaptureSingleScreen = false;
    bool m_OverrideIPodMusic = false;
    bool m_PrepareIOSForRecording = false;
    bool m_EnableHWStatistics = true;
    bool m_UsePlayerLog = true;
    bool m_StripPhysics = false;
    bool m_ForceSingleInstance = false;
    bool m_ResizableWindow = false;
    bool m_ReservedToggle = false; // stored and read, used by nothing
    bool m_GpuSkinning = false;
    bool m_XboxPIXTextureCapture = false;
    bool m_XboxEnableAvatar = false;
    bool m_XboxEnableKinect = false;
    bool m_XboxEnableKinectAutoTracking = false;
    bool m_XboxEnableFitness = false;
    bool m_VisibleInBackground = false;
    int m_MacFullscreenMode = 2;
    int m_D3D9FullscreenMode = 1;
    bool m_D3D11ForceExclusiveMode = false;
    uint32_t m_XboxSpeechDB = 0;
    bool m_XboxEnableHeadOrientation = false;
    bool m_XboxEnableGuest = false;
    int m_VideoMemoryForVertexBuffers = 0;
    // Needs no initialiser, since the type itself sets its five switches to true.
    AspectRatios m_SupportedAspectRatios;
    std::string m_IPhoneBundleIdentifier = "com.Company.ProductName";
    bool m_MetroEnableIndependentInputSource = false;
    bool m_MetroEnableLowLatencyPresentationAPI = false;
};

PlayerSettings& GetPlayerSettings();
// The form to use where the settings may not exist yet, because a reference cannot report that.
PlayerSettings* GetPlayerSettingsPtr();
