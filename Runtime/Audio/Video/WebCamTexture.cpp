/*
 * The webcam texture runs the shell's camera capture through a table of function pointers and
 * shares one frame record with it. Play opens the capture when needed and starts it; each camera
 * frame then reaches OnCameraFrame, which marks the record. UpdateFrame and GetImageBuffer consume
 * the frame separately, through newFrameWaiting and frameCopiedToMemory, so reading the pixels
 * does not use up the update. While m_CaptureOpen is true, m_Record and its controller are
 * non-null, and the other methods rely on that. Teardown stops the controller before it frees the
 * record.
 */
#include "Runtime/Audio/Video/WebCamTexture.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"

namespace
{
constexpr int kRenderingAPIMetal = 4;

// Built on the first call with every entry null, so callers test an entry before they use it.
WebCamCaptureFunctions& CaptureFunctions()
{
    static WebCamCaptureFunctions functions;
    return functions;
}

// Without the entry the answer is 0, which differs from kRenderingAPIMetal, so callers take their
// non-Metal path.
int SelectedRenderingAPI()
{
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    return capture.selectedRenderingAPI != nullptr ? capture.selectedRenderingAPI() : 0;
}

// The requested rate as the shell takes it: toward zero, within the int range (not a number gives 0).
int FramesPerSecondForShell(float fps)
{
    // This test has to come first: a NaN fails both range tests below, and converting it to int is
    // undefined.
    if (!(fps == fps))
        return 0;
    // float(INT_MAX) rounds up to 2147483648, which no int holds, so equality must be caught as
    // well. A rate of 29.97 passes both tests and becomes 29.
    if (fps >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (fps <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(fps);
}

// The user pointer is the vector from BuildWebCamDeviceList. Names are made unique against the
// devices added so far, so two cameras called "Cam" become "Cam" and "Cam 1"; a null name counts
// as empty.
void AddDevice(void* user, const char* name, int frontFacing)
{
    std::vector<WebCamDevice>& devices = *static_cast<std::vector<WebCamDevice>*>(user);
    WebCamDevice device;
    device.name = UniqueDeviceName(devices, name != nullptr ? name : "");
    device.frontFacing = frontFacing != 0;
    devices.push_back(device);
}
} // namespace

// The methods look the table up on each call, so a replacement also applies to a capture that is
// already open.
void SetWebCamCaptureFunctions(const WebCamCaptureFunctions* functions)
{
    CaptureFunctions() = functions != nullptr ? *functions : WebCamCaptureFunctions();
}

const WebCamCaptureFunctions& GetWebCamCaptureFunctions()
{
    return CaptureFunctions();
}

bool DeviceNameEquals(const std::string& a, const std::string& b)
{
    return a == b;
}

std::string UniqueDeviceName(const std::vector<WebCamDevice>& devices, const std::string& name)
{
    std::string unique = name;
    // After each append the whole list is scanned again, because the longer name may be taken too.
    // The name grows every round and the list is finite, so the loop ends.
    for (int attempt = 1;; ++attempt)
    {
        bool taken = false;
        for (const WebCamDevice& device : devices)
            if (DeviceNameEquals(device.name, unique))
            {
                taken = true;
                break;
            }
        if (!taken)
            return unique;
        // In two steps: GCC 12 at -O3 reports a false overlap for the append of a temporary here.
        unique += ' ';
        unique += std::to_string(attempt);
    }
}

std::vector<WebCamDevice> BuildWebCamDeviceList()
{
    std::vector<WebCamDevice> devices;
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    if (capture.enumerateDevices != nullptr)
        capture.enumerateDevices(&devices, &AddDevice);
    return devices;
}

WebCamTexture::~WebCamTexture()
{
    if (m_CaptureOpen && m_Record != nullptr && CaptureFunctions().stop != nullptr)
        CaptureFunctions().stop(m_Record->controller);
    m_CaptureOpen = false;
    FreeRecord();
}

// May be called with no record. The label must match the one OpenCapture allocates with.
void WebCamTexture::FreeRecord()
{
    if (m_Record != nullptr)
        FreeLabeled(m_Record, kMemNewDelete);
    m_Record = nullptr;
}

// The result is a position in the freshly built list and goes to the shell's init as its device
// index, so the list must keep the shell's order and drop no device. Names are compared with their
// uniqueness suffix, so "Cam 1" selects the second "Cam".
int WebCamTexture::FindCaptureDevice(const EngineString& name)
{
    const std::vector<WebCamDevice> devices = BuildWebCamDeviceList();
    if (!name.empty())
    {
        const std::string wanted(name.c_str(), name.size());
        for (size_t i = 0; i < devices.size(); ++i)
            if (DeviceNameEquals(devices[i].name, wanted))
                return int(i);
        ErrorString(("Cannot find webcam device " + wanted + ".").c_str());
        return -1;
    }
    if (devices.empty())
    {
        ErrorString(
            "No available webcams are found. Either there is no webcam connected, or they are all in use by "
            "other applications (like Skype).");
        return -1;
    }
    return 0;
}

void WebCamTexture::OpenCapture()
{
    m_UsesImageBuffer = false;
    const int index = FindCaptureDevice(m_DeviceName);
    if (index == -1)
        return;
    FreeRecord();
    m_Record = static_cast<WebCamFrameRecord*>(
        AllocateLabeled(sizeof(WebCamFrameRecord), 16, kMemNewDelete, kAllocateOptionNone, "", __LINE__));
    // Both flags must read false before init hands the record to the shell.
    std::memset(m_Record, 0, sizeof(WebCamFrameRecord));
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    void* controller = capture.init != nullptr
                           ? capture.init(index, m_RequestedWidth, m_RequestedHeight,
                                          FramesPerSecondForShell(m_RequestedFPS), m_Record)
                           : nullptr;
    // The record keeps the controller because later calls into the shell take it from there;
    // OnCameraFrame needs the texture ID to know where to attach a frame.
    m_Record->controller = controller;
    m_Record->textureID = m_TexID;
    m_CaptureOpen = controller != nullptr;
    if (!m_CaptureOpen)
    {
        // m_CaptureOpen is already false, so Stop skips its release block and just clears the
        // playing flag; the record has to be freed separately.
        Stop();
        // No controller holds the record: it goes now, so that a later Play opening again does not leave
        // it behind.
        FreeRecord();
        return;
    }
    if (SelectedRenderingAPI() == kRenderingAPIMetal && m_TexID != 0)
        SetPlaceholderMetalTexture(m_TexID);
}

// After Pause the capture is still open, so the same controller is started again. Changed device
// names, sizes or rates take effect only when a capture is next opened, after Stop.
void WebCamTexture::Play()
{
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    if (!m_CaptureOpen)
        OpenCapture();
    if (m_CaptureOpen && capture.start != nullptr)
        capture.start(m_Record->controller);
    m_IsPlaying = true;
}

// The controller, record and image buffer stay, which lets Play resume without a new device
// search.
void WebCamTexture::Pause()
{
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    if (m_CaptureOpen && capture.pause != nullptr)
        capture.pause(m_Record->controller);
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    if (m_CaptureOpen)
    {
        const WebCamCaptureFunctions& capture = CaptureFunctions();
        // The controller pointer lives in the record and the shell writes to that record, so this
        // call must precede FreeRecord.
        if (capture.stop != nullptr)
            capture.stop(m_Record->controller);
        FreeRecord();
        m_CaptureOpen = false;
        ReleaseImageBuffer();
    }
    m_IsPlaying = false;
}

// If two frames arrive before the next UpdateFrame, the later one replaces the earlier. Clearing
// frameCopiedToMemory makes the next GetImageBuffer copy again. Without a graphics device only the
// record changes.
void WebCamTexture::OnCameraFrame(uintptr_t nativeTexture, WebCamFrameRecord* record)
{
    if (record == nullptr)
        return;
    record->nativeTexture = nativeTexture;
    record->newFrameWaiting = true;
    record->frameCopiedToMemory = false;
    if (IsGfxDevicePresent())
        GetGfxDevice().RegisterNativeTexture(record->textureID, NativeTextureHandle(nativeTexture));
}

void WebCamTexture::UpdateFrame()
{
    if (!m_CaptureOpen || m_Record == nullptr || !m_Record->newFrameWaiting)
        return;
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    int width = 0;
    int height = 0;
    if (capture.textureSize != nullptr)
        capture.textureSize(m_Record->controller, &width, &height);
    m_VideoWidth = width;
    m_VideoHeight = height;
    // Only buffer dimensions still at zero are filled in here; a later change of frame size
    // reaches them through GetImageBuffer.
    if (m_BufferWidth == 0 || m_BufferHeight == 0)
    {
        m_BufferWidth = m_TextureWidth = m_VideoWidth;
        m_BufferHeight = m_TextureHeight = m_VideoHeight;
    }
    if (SelectedRenderingAPI() != kRenderingAPIMetal && IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetTexture(kShaderFragment, 0, 0, m_TexID, 2, std::numeric_limits<float>::infinity());
        device.SetTextureParams(m_TexID, 2, 1, 1, 1, false, 0);
    }
    // UpdateVideoTextures clears this flag before calling UpdateFrame, so it stays false on a pass
    // with no waiting frame.
    m_UpdatedThisFrame = true;
    m_Record->newFrameWaiting = false;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    // With no open capture, or when this frame is already copied, the existing buffer is returned,
    // which may be null.
    if (!m_CaptureOpen || m_Record == nullptr || m_Record->frameCopiedToMemory)
        return m_ImageBuffer;
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    int width = 0;
    int height = 0;
    if (capture.textureSize != nullptr)
        capture.textureSize(m_Record->controller, &width, &height);
    m_VideoWidth = width;
    m_VideoHeight = height;
    // A frame of unchanged size reuses the block, so the pointer stays the same; going from
    // 640x480 to 1280x720 replaces it, and pointers handed out earlier become invalid. If
    // allocation fails, the frame is not marked as copied and the next call tries again.
    if (m_ImageBuffer == nullptr || m_TextureWidth != width || m_TextureHeight != height)
    {
        m_BufferWidth = m_TextureWidth = width;
        m_BufferHeight = m_TextureHeight = height;
        // The same buffer helper as the base's: the block with its leading row, freed as such.
        if (AllocateImageBuffer(width, height) == nullptr)
            return nullptr;
    }
    if (capture.readToMemory != nullptr)
        capture.readToMemory(m_Record->controller, m_ImageBuffer, width, height);
    m_Record->frameCopiedToMemory = true;
    return m_ImageBuffer;
}

// m_CaptureOpen is tested first because the record is dereferenced without its own null check.
int WebCamTexture::GetVideoRotationDegrees()
{
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    return m_CaptureOpen && capture.videoRotationDegrees != nullptr
               ? capture.videoRotationDegrees(m_Record->controller)
               : 0;
}

bool WebCamTexture::IsFrameFlippedVertically()
{
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    return m_CaptureOpen && capture.isFlipped != nullptr && capture.isFlipped(m_Record->controller);
}

bool WebCamTexture::CanSetReadable(bool readable) const
{
    // Tested before anything else, so even a request for readable is refused while playing; a
    // paused texture gets past it.
    if (m_IsPlaying)
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    const WebCamCaptureFunctions& capture = CaptureFunctions();
    if (readable || (capture.canUseVideoTextureCache != nullptr && capture.canUseVideoTextureCache()))
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}
