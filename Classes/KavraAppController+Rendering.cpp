/*
 * Chooses the graphics API and then drives frames from the display link. selectRenderingAPI has to
 * come first, as renderingAPI() and the set-up callbacks depend on its choice. A tick of the link
 * queues a block on the main queue; the block calls repaint, which leads to KavraRepaintFrame,
 * where input, display preparation and the player loop run in turn. The KavraNotify functions
 * carry events the other way, to the current controller, and do nothing when there is none. Frames
 * are counted on the way for the run summary.
 */
#include "Classes/KavraAppController.h"

#include <string>
#include <vector>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/MetalHelper.h"
#include "Platform/Host/GLContext.h"
#include "Platform/MetalShim/MetalShim.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/DisplayLink.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/NullSurface.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
int s_SelectedRenderingAPI = kKavraRenderingAPINone;
void* s_MainEAGLContext = nullptr;
void* s_MetalBundle = nullptr;
void* s_MetalDevice = nullptr;
int s_FramesRun = 0;
bool s_SummaryPrinted = false;

struct APICandidate
{
    int api;
    bool needsOSVersion80;
};
// In order of preference: SelectRenderingAPIWith takes the first entry that can be created.
const APICandidate kAPICandidates[] = {
    {kKavraRenderingAPIMetal, true},
    {kKavraRenderingAPIGLES3, true},
    {kKavraRenderingAPIGLES2, false},
};
} // namespace

int KavraFramesRun()
{
    return s_FramesRun;
}

void KavraPrintRunSummary()
{
    // The flag is set only past this check, so a call before the engine has started does not use
    // up the one summary.
    if (!gEngineStarted || s_SummaryPrinted)
        return;
    s_SummaryPrinted = true;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Object, &ids, false);
    int loaded = 0;
    // Counts persistent objects only; an ID that no longer resolves to an object is skipped.
    for (int instanceID : ids)
        if (Object* object = Object::LookupInstanceID(instanceID);
            object != nullptr && object->IsPersistent())
            ++loaded;
    const PlayerRunStatistics& run = GetPlayerRunStatistics();
    const int levels = run.levelsLoaded.load();
    const int failures = run.levelLoadFailures.load();
    const int collisions = run.collisions2D.load();
    const int triggers = run.triggers2D.load();
    const int exceptions = run.scriptExceptions.load();
    auto plural = [](int count) { return count == 1 ? "" : "s"; };
    PrintfConsole("kavra-player: %d frames, %d level%s loaded, %d objects, %d collision%s, %d trigger%s, "
                  "%d script exception%s\n",
                  s_FramesRun, levels, plural(levels), loaded, collisions, plural(collisions), triggers,
                  plural(triggers), exceptions, plural(exceptions));
    std::string names;
    for (const std::string& name : GetLoadedLevelNames())
        names += (names.empty() ? "" : ", ") + name;
    if (failures > 0)
        PrintfConsole("kavra-player: %d level load%s failed\n", failures, plural(failures));
    PrintfConsole("kavra-player: levels: %s\n", names.empty() ? "(none)" : names.c_str());
}

bool KavraRunHadFailures()
{
    const PlayerRunStatistics& run = GetPlayerRunStatistics();
    // Stays false until the summary has been printed, even if exceptions or failed loads were
    // counted before.
    return s_SummaryPrinted && (run.scriptExceptions > 0 || run.levelLoadFailures > 0);
}

int SelectRenderingAPIWith(bool osVersion80, const std::function<bool(int)>& allowed,
                           const std::function<bool(int)>& create)
{
    // The conditions short-circuit: create runs only for an API that both the system version and
    // allowed admit, and for none after the first success. With osVersion80 false only GLES2 can
    // be tried.
    for (const APICandidate& candidate : kAPICandidates)
        if ((!candidate.needsOSVersion80 || osVersion80) && allowed(candidate.api) && create(candidate.api))
            return candidate.api;
    return kKavraRenderingAPINone;
}

int DisplayLinkIntervalForTarget(int framesPerSecond)
{
    return DisplayLinkIntervalForFramerateChange(framesPerSecond);
}

int DisplayLinkIntervalForFramerateChange(int framesPerSecond)
{
    // Zero or less means no target: every tick counts, and the division below never sees a zero.
    if (framesPerSecond <= 0)
        return 1;
    // The fraction is cut off, so the real rate can lie above the target: 30 gives 2, 24 gives 2.5
    // and so 2, which is 30 frames per second on a 60 Hz link. A target of 120 gives 0 and is
    // raised to 1.
    int interval = int(60.0f / float(framesPerSecond));
    return interval < 1 ? 1 : interval;
}

int KavraSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI;
}

void* KavraGetMetalBundle()
{
    return s_MetalBundle;
}

void* KavraGetMetalDevice()
{
    return s_MetalDevice;
}

void* KavraGetMainEAGLContext()
{
    return s_MainEAGLContext;
}

void* KavraGetMainMetalSurfaceObject()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr && main->surface() != nullptr ? main->surfaceMTL()->commandQueue : nullptr;
}

bool KavraLoadMetal()
{
    // This host has no Metal framework; under --api metal-shim the Metal layer of Platform/MetalShim
    // stands in for it: its one device and its framework bundle.
    if (GetHostEnvironment().options.api != HostRenderingAPI::kMetalShim)
    {
        s_MetalBundle = nullptr;
        return false;
    }
    // Static because s_MetalDevice hands out its address beyond this call; a repeated call refills
    // the same object.
    static MetalDevice s_Device;
    s_Device = MetalCreateSystemDefaultDevice();
    s_MetalBundle = &MetalBundle::Shared();
    s_MetalDevice = &s_Device;
    return true;
}

bool KavraCreateEAGLContext(int apiLevel)
{
    // Without host graphics a null-surface context takes the place of a real one, so the selection
    // runs the same way. A null result makes SelectRenderingAPIWith go on to the next API.
    s_MainEAGLContext = KavraUsesHostGraphics() ? static_cast<void*>(GLContext::Create(apiLevel))
                                                : NullSurfaceCreateContext(apiLevel, nullptr);
    return s_MainEAGLContext != nullptr;
}

void KavraInitMainDisplayRendering(int* width, int* height)
{
    int defaultWidth = 0;
    int defaultHeight = 0;
    KavraGetDefaultRenderingSize(&defaultWidth, &defaultHeight);
    // The resolution is requested before the main display starts rendering. The caller's outputs
    // are optional and receive this default size.
    KavraRequestRenderingResolution(unsigned(defaultWidth), unsigned(defaultHeight));
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
        main->initRendering();
    if (width != nullptr)
        *width = defaultWidth;
    if (height != nullptr)
        *height = defaultHeight;
    // Under Metal no EAGL context was created for the choice, so there is none to make current.
    if (s_SelectedRenderingAPI != kKavraRenderingAPIMetal)
        SetCurrentEAGLContext(s_MainEAGLContext);
}

void KavraNotifyGfxInited()
{
    if (KavraAppController* controller = KavraAppController::Current())
        controller->callbackGfxInited();
}

void KavraNotifyPresent(const KavraFrameStats* stats)
{
    if (KavraAppController* controller = KavraAppController::Current())
        controller->callbackPresent(stats);
}

void KavraNotifyFramerateChange(int framesPerSecond)
{
    if (KavraAppController* controller = KavraAppController::Current())
        controller->callbackFramerateChange(framesPerSecond);
}

void KavraRepaintFrame(bool resign)
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager->mainDisplay();
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, main != nullptr ? main->surface() : nullptr);
    try
    {
        KavraUpdateInputForFrame();
        manager->prepareFrameRendering();
        if (resign)
            KavraRunPlayerLoopStep();
        else
            KavraRunPlayerLoop();
        manager->teardownRendering();
    }
    catch (...)
    {
        // The guard is ended by an explicit call, so the exception path needs its own before the
        // exception travels on.
        EndEAGLContextGuard(guard);
        throw;
    }
    EndEAGLContextGuard(guard);
}

void KavraRepaintImmediate()
{
    KavraRepaintFrame(false);
}

void KavraRepaintOnResign()
{
    KavraRepaintFrame(true);
}

void KavraReleaseMainContext()
{
    if (KavraUsesHostGraphics())
        DestroySurfaceContext(s_MainEAGLContext);
    s_MainEAGLContext = nullptr;
}

// Puts this file's process-wide state back for a new run. The main context is only forgotten here;
// KavraReleaseMainContext needs the pointer to destroy it, so it has to be called earlier.
void KavraResetSelectedRenderingAPI()
{
    s_SelectedRenderingAPI = kKavraRenderingAPINone;
    s_MainEAGLContext = nullptr;
    s_MetalBundle = nullptr;
    s_MetalDevice = nullptr;
    s_FramesRun = 0;
    s_SummaryPrinted = false;
}

void KavraAppController::selectRenderingAPI()
{
    if (m_RenderingAPI != kKavraRenderingAPINone)
        HandleAssertionFailure("-[KavraAppController selectRenderingAPI]", __FILE__, __LINE__,
                               "[KavraAppController selectRenderingApi] called twice");
    // If no candidate works the result is kKavraRenderingAPINone, the same value as before the
    // call, so renderingAPI() then asserts as if no selection had been made.
    m_RenderingAPI = SelectRenderingAPIWith(
        gOSVersion80, &KavraIsGraphicsAPIAllowed,
        [](int api)
        { return api == kKavraRenderingAPIMetal ? KavraLoadMetal() : KavraCreateEAGLContext(api); });
    s_SelectedRenderingAPI = m_RenderingAPI;
}

int KavraAppController::renderingAPI() const
{
    if (m_RenderingAPI == kKavraRenderingAPINone)
        HandleAssertionFailure("-[KavraAppController renderingAPI]", __FILE__, __LINE__,
                               "[KavraAppController renderingAPI] called before [KavraAppController "
                               "selectRenderingApi]");
    return m_RenderingAPI;
}

void KavraAppController::callbackGfxInited()
{
    if (m_RenderingAPI == kKavraRenderingAPIMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    gGfxInited = true;
    shouldAttachRenderDelegate();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    KavraCallRenderDelegateWithArg("mainDisplayInited:", main != nullptr ? main->surface() : nullptr);
    recreateGLESSurface();
    if (main != nullptr && main->surface() != nullptr)
        main->surface()->allowScreenshot = 1;
}

void KavraAppController::callbackPresent(const KavraFrameStats* stats)
{
    (void)stats;
    // A frame held back here does not add to m_PresentCount, which therefore counts presents and
    // not frames run.
    if (gDidResignActive || gSkipPresent)
        return;
    DisplayManager::Instance()->present();
    ++m_PresentCount;
}

void KavraAppController::callbackFramerateChange(int framesPerSecond)
{
    // Without a link the change is dropped; createDisplayLink reads the target rate itself.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setFrameInterval(DisplayLinkIntervalForFramerateChange(framesPerSecond));
}

void KavraAppController::createDisplayLink()
{
    // KavraGetTargetFrameRate has clamped the target to 1..60 (0 or less counts as 30).
    float interval = 60.0f / float(KavraGetTargetFrameRate());
    // Targets of 60 down to 1 give quotients of 1 up to 60, so the check holds for the whole
    // clamped range. A target of 25 gives 2.4, which is cut to 2 below.
    if (!(int(interval) >= 1))
        HandleAssertionFailure("-[KavraAppController createDisplayLink]", __FILE__, __LINE__,
                               "animationFrameInterval >= 1");
    m_DisplayLink = DisplayLink::Create([this] { repaintDisplayLink(); });
    m_DisplayLink->setFrameInterval(int(interval));
    m_DisplayLink->addToRunLoop();
}

void KavraAppController::repaintDisplayLink()
{
    m_DisplayLink->setPaused(true);
    // One frame per block: the link stays paused until the block has run, so a long frame delays the next
    // tick instead of queueing several.
    MainQueueAsync(
        []
        {
            // Looked up when the block runs instead of captured, since the controller may be gone
            // by then.
            KavraAppController* controller = Current();
            if (controller == nullptr)
                return;
            // While the application is resigned no frame runs or is counted, yet the link is
            // resumed below so that ticks keep coming. A tick with the player paused does count,
            // because repaint checks the pause later.
            if (!gDidResignActive)
            {
                ++s_FramesRun;
                controller->repaint();
            }
            // Tested afresh, since a whole frame may have run since the tick.
            if (controller->m_DisplayLink != nullptr)
                controller->m_DisplayLink->setPaused(false);
        });
}

void KavraAppController::repaint()
{
    // Orientation requests and surface changes are handled even while the player is paused; only
    // the frame is held back. KavraRepaintImmediate and KavraRepaintOnResign go straight to
    // KavraRepaintFrame and so skip both these steps and the pause check.
    checkOrientationRequest();
    recreateGLESSurfaceIfNeeded();
    if (!KavraIsPausedState())
        KavraRepaintFrame(false);
}
