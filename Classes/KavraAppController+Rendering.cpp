#include "Classes/KavraAppController.h"

#include <vector>

#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/HostEnvironment.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
int s_SelectedRenderingAPI = kKavraRenderingAPINone;
int s_FramesRun = 0;
bool s_SummaryPrinted = false;
} // namespace

int KavraFramesRun()
{
    return s_FramesRun;
}

void KavraPrintRunSummary()
{
    if (!gEngineStarted || s_SummaryPrinted)
        return;
    s_SummaryPrinted = true;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Object, &ids, false);
    int loaded = 0;
    for (int instanceID : ids)
        if (Object* object = Object::LookupInstanceID(instanceID);
            object != nullptr && object->IsPersistent())
            ++loaded;
    PrintfConsole("kavra-player: %d frames, %d objects loaded\n", s_FramesRun, loaded);
}

int SelectRenderingAPIFor(HostRenderingAPI offered, bool osVersion80, const std::function<bool(int)>& allowed)
{
    auto isOffered = [offered](int api)
    {
        switch (api)
        {
        case kKavraRenderingAPIMetal:
            return offered == HostRenderingAPI::kMetalShim;
        case kKavraRenderingAPIGLES3:
            return offered == HostRenderingAPI::kAuto || offered == HostRenderingAPI::kGLES3 ||
                   offered == HostRenderingAPI::kMetalShim;
        default:
            return offered != HostRenderingAPI::kNone;
        }
    };
    for (int api : {kKavraRenderingAPIMetal, kKavraRenderingAPIGLES3})
        if (isOffered(api) && osVersion80 && allowed(api))
            return api;
    return isOffered(kKavraRenderingAPIGLES2) ? kKavraRenderingAPIGLES2 : kKavraRenderingAPINone;
}

int DisplayLinkIntervalForTarget(int framesPerSecond)
{
    return framesPerSecond <= 0 ? 1 : framesPerSecond >= 60 ? 1 : 60 / framesPerSecond;
}

int KavraSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI;
}

void KavraResetSelectedRenderingAPI()
{
    s_SelectedRenderingAPI = kKavraRenderingAPINone;
    s_FramesRun = 0;
    s_SummaryPrinted = false;
}

void KavraAppController::selectRenderingAPI()
{
    m_RenderingAPI =
        SelectRenderingAPIFor(GetHostEnvironment().options.api, gOSVersion80, &KavraIsGraphicsAPIAllowed);
    s_SelectedRenderingAPI = m_RenderingAPI;
}

void KavraAppController::callbackGfxInited()
{
    gGfxInited = true;
    shouldAttachRenderDelegate();
}

void KavraAppController::callbackPresent(const KavraFrameStats* stats)
{
    (void)stats;
    if (gDidResignActive || gSkipPresent)
        return;
    ++m_PresentCount;
}

void KavraAppController::callbackFramerateChange(int framesPerSecond)
{
    Application* application = Application::Shared();
    if (application != nullptr && application->HasDisplayLink())
        application->SetDisplayLinkInterval(DisplayLinkIntervalForTarget(framesPerSecond));
}

void KavraAppController::createDisplayLink()
{
    Application* application = Application::Shared();
    if (application == nullptr)
        return;
    // At creation a target of 0 or less counts as 30 frames per second and one above 60 as 60.
    application->SetDisplayLink(
        []
        {
            if (KavraAppController* controller = Current())
                controller->frameCallback();
        },
        DisplayLinkIntervalForTarget(KavraGetTargetFrameRate()));
}

void KavraAppController::repaint()
{
    KavraUpdateInputForFrame();
    KavraRunPlayerLoop();
}

void KavraAppController::frameCallback()
{
    if (gDidResignActive)
        return;
    ++s_FramesRun;
    repaint();
}
