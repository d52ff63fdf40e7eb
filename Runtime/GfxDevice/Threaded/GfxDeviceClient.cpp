/*
 * Puts a client device in front of a real one: calls update local mirrors where later queries need
 * them, then go straight to the real device or are written as commands into the current queue.
 * That queue is the main ring, or a growable buffer while a display list is recorded.
 * m_Serializing chooses the command form; acquiring thread ownership turns it off until the
 * matching release. Created objects are mostly client records whose real handle is filled in
 * directly or by the reader of the stream, so creation seldom waits. Calls that need an answer, or
 * lend caller memory, wait for the worker. Teardown must run in order: proxies, quit command,
 * worker, ring.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

namespace
{
// Modes 2 and 3 answer true here and modes 1, 4 and 5 in NeedsNormal, so a mode asks for at most
// one of the two inputs and mode 0 for neither. SetTexGenBits stores both answers as bits per
// texture unit.
bool NeedsPosition(int texGen)
{
    return texGen == 2 || texGen == 3;
}

bool NeedsNormal(int texGen)
{
    return texGen == 1 || texGen == 4 || texGen == 5;
}

// The test reader a client made threaded without a worker thread serializes for.
GfxDeviceClient::ReplyWaiter s_ExternalReader = nullptr;
// Opaque argument handed to the client together with the reader. CreateGfxDevice reads the pair
// while it builds a device, so both must be set before that.
void* s_ExternalReaderData = nullptr;

// A program's type when one program serves the vertex and the fragment stage.
const int32_t kGpuProgramTypeCombined = 6;

// The depth of the worker's call stack: nested display-list replays beyond it are refused.
const int kMaxDisplayListCallDepth = 4;
} // namespace

// Affects devices made afterwards: CreateGfxDevice passes the pair on only for a threaded client
// that was asked to run without a worker thread. A client that already exists keeps the waiter it
// was given.
void GfxDeviceClient::SetExternalReaderForTests(ReplyWaiter waiter, void* userData)
{
    s_ExternalReader = waiter;
    s_ExternalReaderData = userData;
}

// The direct flag wins over all others and returns the real device with no client around it.
// Otherwise the client is built first and the real device is made through its worker. On failure
// the threading mode goes back to 0, the client is freed and null is returned, so the caller has
// nothing to clean up.
GfxDevice* CreateGfxDevice(int rendererKind, uint32_t flags, uint32_t ringSize, void* callerMemory)
{
    if ((flags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(rendererKind, (flags & kGfxCreateForceReference) != 0);

    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    PrintfConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Mode 1 is a client that serializes, mode 2 one whose calls pass through. It is set before
    // the real device is made and corrected further down if the client turns out to have no
    // reader.
    SetGfxThreadingMode(threaded ? 1 : 2);
    if ((flags & kGfxCreateNoRealDevice) != 0)
    {
        // Another party must read the ring and answer the capability read; nothing here does.
        ErrorString("GfxDevice: a remote device client needs a reader on the other side of its ring");
        SetGfxThreadingMode(0);
        return nullptr;
    }

    // A ring size of 0 selects the default size. callerMemory may be null, in which case the ring
    // allocates its own buffer.
    GfxDeviceClient* client = KAVRA_NEW(GfxDeviceClient, kMemGfxDevice)(
        threaded, false, ringSize != 0 ? ringSize : GfxDeviceClient::kDefaultRingSize, callerMemory);
    // Remembered because the OpenGL ES 3.0 path makes the new client the global device before its
    // creation has succeeded; a failure has to put the earlier device, or null, back.
    GfxDevice* previousMain = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    // The OpenGL ES 3.0 back end asks for the main device while it is being made.
    if (rendererKind == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    // Without a worker thread the calls pass straight through, unless a test reader reads the ring.
    const bool noThread = (flags & kGfxCreateNoWorkerThread) != 0;
    // The waiter has to be in place before the real device is made: CreateRealDeviceThroughWorker
    // checks for it when it decides whether a client without a worker thread may stay threaded.
    if (threaded && noThread && s_ExternalReader != nullptr)
        client->SetReplyWaiter(s_ExternalReader, s_ExternalReaderData);
    // A threaded client whose ring could not be set up has no way to reach a worker, so creation
    // counts as failed without trying the back end. An unthreaded client needs no ring and goes
    // on.
    GfxDevice* real = threaded && !client->HasRing()
                          ? nullptr
                          : client->CreateRealDeviceThroughWorker(rendererKind, threaded && !noThread,
                                                                  (flags & kGfxCreateForceReference) != 0);
    if (real == nullptr)
    {
        SetGfxThreadingMode(0);
        // The global must not keep pointing at the client freed below.
        if (IsGfxDevicePresent() && &GetGfxDevice() == client)
            SetGfxDevice(previousMain);
        // The destructor copes with a client that never got a real device: it skips the quit
        // command, deletes the worker and frees the ring if there is one.
        KAVRA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    // CreateRealDeviceThroughWorker may have dropped the client to pass-through because nobody
    // reads the ring. The global mode has to follow what the client ended up as, not what the
    // flags asked for.
    if (!client->IsThreaded())
        SetGfxThreadingMode(2);
    // OnDeviceCreated runs on this thread, so the worker must give the device up first and take it
    // back afterwards. For an unthreaded client both ownership calls return at once.
    client->AcquireThreadOwnership();
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

// Serializing starts equal to the threaded flag and may be withdrawn later. A ring that cannot be
// set up does not stop construction: m_RingReady stays false and the current queue stays null,
// which CreateGfxDevice then turns into a failed creation.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool remote, uint32_t ringSize, void* callerMemory)
    : m_Threaded(threaded), m_Remote(remote), m_Serializing(threaded)
{
    if (threaded)
    {
        // Two ways to judge success: a ring laid out in the caller's memory reports whether the
        // memory was accepted, while one that allocates is judged by whether it has a buffer
        // afterwards.
        if (callerMemory != nullptr)
            m_RingReady = m_MainRing.CreateInMemory(CommandRingBuffer::kModeInMemory, ringSize, callerMemory);
        else
        {
            m_MainRing.Create(CommandRingBuffer::kModeThreaded, ringSize);
            m_RingReady = m_MainRing.GetBuffer() != nullptr;
        }
        if (!m_RingReady)
            ErrorString(FormatString("GfxDevice: the device client's ring of %u bytes could not be set up",
                                     ringSize));
    }
    // A null current queue means that nothing can be sent. Command and WriteBufferData test for it
    // and write nothing, and the methods that write their items by hand make the same test.
    m_CurrentQueue = m_RingReady ? &m_MainRing : nullptr;
    // Context 0 stands for the live stream, context 1 for a recording. A recording is read only
    // after EndRecording, so a ring of fixed size could fill up with nobody to empty it; this
    // queue grows instead.
    m_Contexts[1].queue.Create(CommandRingBuffer::kModeGrowable, 0);
    // Exists only when the client was built as threaded. GetDynamicVBO prefers it whenever it is
    // there, so it stays in use even if the client later falls back to pass-through.
    if (threaded)
        m_DynamicVBO = KAVRA_NEW(ThreadedDynamicVBO, kMemGfxThread)(*this);
    // A remote client gets no worker, and CreateRealDeviceThroughWorker returns null for it. The
    // worker is given the address of the main ring, so the ring must outlive it; the destructor
    // keeps that order.
    if (!remote)
        m_Worker = new GfxDeviceWorker(kMaxDisplayListCallDepth, &m_MainRing);
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_ViewProjection.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    OnCreate();

    // Records for the back buffer exist before there is a real device; SetRealDevice fills in
    // their real handles. The client owns both: DestroyRenderSurface leaves them alone and the
    // destructor deletes them.
    m_BackBufferColorRecord = new ClientDeviceRenderSurface();
    m_BackBufferColorRecord->colorSurface = true;
    m_BackBufferColorRecord->backBuffer = true;
    m_BackBufferDepthRecord = new ClientDeviceRenderSurface();
    m_BackBufferDepthRecord->colorSurface = false;
    m_BackBufferDepthRecord->backBuffer = true;
    SetBackBufferColorSurface(m_BackBufferColorRecord);
    SetBackBufferDepthSurface(m_BackBufferDepthRecord);
}

// The order of the steps matters. Proxies detach while commands can still be sent, then the worker
// is told to quit and waited for, then it is deleted with its thread and the real device, and only
// then the ring it was reading goes away.
GfxDeviceClient::~GfxDeviceClient()
{
    // The global pointer is cleared first, and only if it names this client, so that a newer
    // device installed meanwhile stays in place.
    if (IsGfxDevicePresent() && &GetGfxDevice() == this)
        SetGfxDevice(nullptr);
    if (m_RecordDepth != 0)
    {
        // An unfinished recording is dropped.
        m_RecordDepth = 0;
        SetRecording(false);
        m_Contexts[1].Reset();
        m_CurrentContext = &m_Contexts[0];
        m_CurrentQueue = m_RingReady ? &m_MainRing : nullptr;
    }
    // Proxies that outlive the client give their real buffers back while the worker still runs.
    if (m_VBOList != nullptr)
        while (m_VBOList->next != m_VBOList)
            static_cast<ThreadedVBO*>(static_cast<VBO*>(m_VBOList->next))->DetachFromClient();
    // Quit goes to the main ring, behind all that was queued there, and the wait ends once the
    // worker has come to it. With no real device or no queue there is no stream to end and the
    // step is skipped.
    if (m_Threaded && m_RealDevice != nullptr && m_CurrentQueue != nullptr)
    {
        m_CurrentQueue = &m_MainRing;
        Command<kGfxCmdQuit>();
        WaitForReply(kGfxCmdQuit);
    }
    // After quit nobody reads the ring. With a null queue, Command returns without writing, which
    // also covers whatever the dynamic VBO would still send while it is deleted below.
    m_CurrentQueue = nullptr;
    if (m_DynamicVBO != nullptr)
        KAVRA_DELETE(m_DynamicVBO, kMemGfxThread);
    m_DynamicVBO = nullptr;
    // The worker joins its thread and destroys the real device.
    delete m_Worker;
    m_Worker = nullptr;
    m_RealDevice = nullptr;
    if (m_RingReady)
        m_MainRing.Destroy();
    delete m_BackBufferColorRecord;
    delete m_BackBufferDepthRecord;
}

// Makes the back end on the calling thread, copies its settings and only then starts the worker
// thread. Returns null when the client has no worker or the back end could not be made; the caller
// then frees the client.
GfxDevice* GfxDeviceClient::CreateRealDeviceThroughWorker(int rendererKind, bool startThread, bool deviceFlag)
{
    if (m_Worker == nullptr)
        return nullptr;
    GfxDevice* real = m_Worker->CreateRealDevice(rendererKind, false, deviceFlag);
    if (real == nullptr)
        return nullptr;
    // What the client reads of the device is read before the worker thread owns it.
    SetRealDevice(real);
    if (startThread)
        m_Worker->StartThread();
    // A reply waiter counts as a reader, so a test client stays threaded even without a thread.
    // Example: threaded, no worker thread and no waiter ends with both flags false, and
    // CreateGfxDevice then reports mode 2.
    if (m_Threaded && !m_Worker->HasThread() && m_ReplyWaiter == nullptr)
    {
        // Nobody reads the ring: every call passes through on this thread.
        m_Threaded = false;
        m_Serializing = false;
    }
    return real;
}

// Copies the settings that callers ask the client for, so that answering them does not touch a
// device another thread may own. Null is accepted: it only sets the null renderer kind and leaves
// the other mirrors as they were.
void GfxDeviceClient::SetRealDevice(GfxDevice* realDevice)
{
    m_RealDevice = realDevice;
    if (realDevice == nullptr)
    {
        SetRendererKind(kGfxRendererNull);
        return;
    }
    SetRendererKind(realDevice->GetRenderer());
    // The client itself is not threadable: GraphicsHelper hands it the sheet, not resolved buffers.
    m_IsThreadable = false;
    m_UsesOpenGLTextureCoords = realDevice->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = realDevice->UsesHalfTexelOffset();
    m_DeviceMode = realDevice->GetDeviceMode();
    m_BackBufferDepthFormat = realDevice->GetBackBufferDepthFormat();
    // Completes the records made in the constructor: from here on the client's back-buffer handles
    // can be turned into the device's own.
    m_BackBufferColorRecord->real = realDevice->GetBackBufferColorSurface();
    m_BackBufferDepthRecord->real = realDevice->GetBackBufferDepthSurface();
}

// Writes one whole command: the code, the items in argument order, and a submit if the command's
// table row asks for one. An item's size and position are checked against the table at compile
// time. Example: 10012 takes the state pointer as item 0 and the 4-byte reference value as item 1,
// so swapping the two does not compile.
template <int32_t Code, class... T> void GfxDeviceClient::Command(const T&... items)
{
    // Without a queue the command is dropped silently. Callers that hand memory over with a
    // command have to check the queue themselves if they want to free it in that case.
    if (m_CurrentQueue == nullptr)
        return;
    // The flag is tested at compile time, so replayable commands carry no extra work. Writing one
    // that cannot be replayed into a recording spoils it: EndRecording runs the commands once and
    // then returns false.
    if constexpr ((GfxCommandInfo(Code).flags & kGfxCmdFlagNotReplayable) != 0)
        if (IsRecording())
            m_CurrentContext->recordFailed = true;
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, Code);
    // The index sequence pairs the items with their table rows. A comma fold is evaluated from
    // left to right, which gives the stream the order the reader expects.
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (WriteGfxCommandItem<Code, int(I)>(queue, items), ...);
    }
    (std::index_sequence_for<T...>());
    if constexpr ((GfxCommandInfo(Code).flags & kGfxCmdFlagSubmit) != 0)
        queue.SubmitWriteData();
}

// Blocks until the command just sent has been answered. An installed waiter takes the worker's
// place and is told which code is awaited. Without a waiter and without a worker thread it returns
// at once, as nobody could answer.
void GfxDeviceClient::WaitForReply(int32_t code)
{
    if (m_ReplyWaiter != nullptr)
    {
        m_ReplyWaiter(m_ReplyUserData, *this, code);
        return;
    }
    if (m_Worker == nullptr || !m_Worker->HasThread())
        return;
    // A present is answered through a signal of its own. The wait for it happens in a later
    // BeginFrame, and other commands may have had their replies in between, so sharing one signal
    // would mix them up.
    if (code == kGfxCmdPresentFrame)
        m_Worker->WaitForSignal();
    else
        m_Worker->WaitForReply();
}

// Sends the data block that belongs to the command written just before it. The form depends on
// length, ring size and recording: a ring of 1,048,576 bytes sends a block of 524,288 bytes inline
// and one of 524,289 in bulk, while a recording keeps any length inline. The reader must reach the
// same choice from the same inputs.
bool GfxDeviceClient::WriteBufferData(const void* data, uint32_t length)
{
    if (m_CurrentQueue == nullptr)
        return false;
    return WriteGfxCommandData(*m_CurrentQueue, data, length, IsRecording());
}

// Fills the mirror with -1 to say that the device's fog is not known. SetShadersMainThread treats
// a mode that is not above 0 as no fog, so a cleared mirror selects fog variant 0.
void GfxDeviceClient::ClearFogMirror()
{
    m_Fog.mode = -1;
    m_Fog.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;
}

// Changes the client's copy alone and sends nothing; EnableFog is the call that does both.
void GfxDeviceClient::SetFogMirror(const GfxFogParams& fog)
{
    m_Fog = fog;
}

// Writes into the current context, so flags set during a recording do not touch those of the live
// stream.
void GfxDeviceClient::SetShaderActiveMirror(const bool active[kShaderTypeCount])
{
    for (int type = 0; type < kShaderTypeCount; ++type)
        m_CurrentContext->shaderActive[type] = active[type];
}

// State and objects.

void GfxDeviceClient::InvalidateState()
{
    // The mirrors go back to the values the constructor gives them whether or not anything is
    // sent, so queries agree with a device that has just dropped its state.
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_ViewProjection.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    // The bits are 1 for world, 2 for view and 4 for projection; 7 marks all three.
    // GetWorldViewMatrix rebuilds its product when bit 1 or 2 is set.
    m_MatrixDirty = 7;
    ClearFogMirror();
    if (PassThrough())
        m_RealDevice->InvalidateState();
    else if (m_Serializing)
        Command<kGfxCmdInvalidateState>();
}

// Typical of the setters here: the mirror changes first, then the call is passed on or serialized.
// If neither applies, because there is no real device and no stream, only the mirror has changed.
void GfxDeviceClient::SetDeviceMode(int mode)
{
    m_DeviceMode = mode;
    if (PassThrough())
        m_RealDevice->SetDeviceMode(mode);
    else if (m_Serializing)
        Command<kGfxCmdSetDeviceMode>(int32_t(mode));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    // The state of a surface record is 0 after a discard or reset, 1 after a clear, 2 after a draw
    // and 3 once a surface with contents has been unbound. Flag bit 1 concerns the colour surfaces
    // and either bit of 6 the depth surface, so clearFlags of 4 marks depth as cleared and leaves
    // colour alone.
    if (Tracking())
    {
        if ((clearFlags & 1) != 0)
            for (RenderSurfaceHandle surface : m_ActiveColorSurfaces)
                if (surface != nullptr)
                    Record(surface)->state = 1;
        if ((clearFlags & 6) != 0 && m_ActiveDepthSurface != nullptr)
            Record(m_ActiveDepthSurface)->state = 1;
    }
    if (PassThrough())
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
    else if (m_Serializing)
        Command<kGfxCmdClear>(
            GfxCmdClear{int32_t(clearFlags), {color.r, color.g, color.b, color.a}, depth, int32_t(stencil)});
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // An unchanged value sends nothing. SetProjectionMatrix reads this flag when it adjusts the
    // matrix for the device, so the flag has to be right before the projection is set.
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (PassThrough())
        m_RealDevice->SetInvertProjectionMatrix(enable);
    else if (m_Serializing)
        Command<kGfxCmdSetInvertProjectionMatrix>(int32_t(enable));
}

// The pointer returned is the client's record and not the real state. SetBlendState turns it into
// the real one when it passes through and sends the record's own address when it serializes. The
// three other state kinds work the same way and share m_StateRecords.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& state)
{
    return CreateClientBlendState(m_StateRecords, state, m_Serializing, m_CurrentQueue, m_RealDevice);
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& state)
{
    return CreateClientDepthState(m_StateRecords, state, m_Serializing, m_CurrentQueue, m_RealDevice);
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& state)
{
    return CreateClientStencilState(m_StateRecords, state, m_Serializing, m_CurrentQueue, m_RealDevice);
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& state)
{
    return CreateClientRasterState(m_StateRecords, state, m_Serializing, m_CurrentQueue, m_RealDevice);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (PassThrough())
        m_RealDevice->SetBlendState(GetRealState(state), alphaRef);
    else if (m_Serializing)
        Command<kGfxCmdSetBlendState>(static_cast<const void*>(state), alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (PassThrough())
        m_RealDevice->SetRasterState(GetRealState(state));
    else if (m_Serializing)
        Command<kGfxCmdSetRasterState>(static_cast<const void*>(state));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (PassThrough())
        m_RealDevice->SetDepthState(GetRealState(state));
    else if (m_Serializing)
        Command<kGfxCmdSetDepthState>(static_cast<const void*>(state));
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (PassThrough())
        m_RealDevice->SetStencilState(GetRealState(state), stencilRef);
    else if (m_Serializing)
        Command<kGfxCmdSetStencilState>(static_cast<const void*>(state), int32_t(stencilRef));
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (PassThrough())
        m_RealDevice->SetSRGBWrite(enable);
    else if (m_Serializing)
        Command<kGfxCmdSetSRGBWrite>(int32_t(enable));
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (PassThrough())
        m_RealDevice->SetUserBackfaceMode(enable);
    else if (m_Serializing)
        Command<kGfxCmdSetUserBackfaceMode>(int32_t(enable));
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (PassThrough())
        m_RealDevice->SetWireframe(wire);
    else if (m_Serializing)
        Command<kGfxCmdSetWireframe>(int32_t(wire));
}

// Matrices.

namespace
{
// Sixteen floats without any extras, 64 bytes. The three matrix commands send this form, and
// Command compares its size with the table at compile time.
struct MatrixFloats
{
    float m[16];
};
MatrixFloats Floats(const Matrix4x4f& matrix)
{
    MatrixFloats out;
    std::memcpy(out.m, matrix.GetPtr(), sizeof(out.m));
    return out;
}
} // namespace

// Only marks the world-view product as stale; GetWorldViewMatrix multiplies when someone asks.
// Several world changes in a row therefore cost no multiplication here.
void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_MatrixDirty |= 1;
    if (PassThrough())
        m_RealDevice->SetWorldMatrix(matrix);
    else if (m_Serializing)
        Command<kGfxCmdSetWorldMatrix>(Floats(matrix));
}

// A view change also resets the world matrix to identity, hence the bits 1 and 2 together. The
// world matrix must be set after the view: with world A followed by view B, GetWorldViewMatrix
// gives B alone.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_BuiltinParamValues.GetMatrix(kBuiltinMatView) = matrix;
    m_MatrixDirty |= 3;
    MultiplyMatrices4x4(m_DeviceProjection, m_ViewMatrix, m_ViewProjection);
    // The real device resets its world matrix on a view change the same way.
    m_WorldMatrix.SetIdentity();
    if (PassThrough())
        m_RealDevice->SetViewMatrix(matrix);
    else if (m_Serializing)
        Command<kGfxCmdSetViewMatrix>(Floats(matrix));
}

// Keeps two forms: the matrix as given, and a copy adjusted for the renderer and the inversion
// flag. The adjusted copy feeds the built-in value and the view-projection mirror, while the real
// device is sent the matrix as given.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 4;
    m_ProjectionMatrix = matrix;
    m_DeviceProjection = matrix;
    AdjustProjectionForDevice(m_DeviceProjection, GetRenderer() != kGfxRendererMetal,
                              m_InvertProjectionMatrix);
    m_BuiltinParamValues.GetMatrix(kBuiltinMatProjection) = m_DeviceProjection;
    // The view-projection mirror follows a projection change as well as a view change.
    MultiplyMatrices4x4(m_DeviceProjection, m_ViewMatrix, m_ViewProjection);
    if (PassThrough())
        m_RealDevice->SetProjectionMatrix(matrix);
    else if (m_Serializing)
        Command<kGfxCmdSetProjectionMatrix>(Floats(matrix));
}

// Computes view times world on demand and caches it, which is why a const method writes to
// members. Clearing with ~3u leaves the projection bit 4 as it was, since this product does not
// depend on it.
void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& outMatrix) const
{
    if ((m_MatrixDirty & 3) != 0)
    {
        MultiplyMatrices4x4(m_ViewMatrix, m_WorldMatrix, m_WorldViewMatrix);
        m_MatrixDirty &= ~3u;
    }
    outMatrix = m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_DeviceProjection;
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    m_InverseScale = invScale;
    if (PassThrough())
        m_RealDevice->SetInverseScale(invScale);
    else if (m_Serializing)
        Command<kGfxCmdSetInverseScale>(invScale);
}

void GfxDeviceClient::SetNormalizationBackface(int mode, bool backface)
{
    // Both values travel as one 8-byte item; the bool is widened to a full word so that the struct
    // has no padding of unset bytes.
    struct Payload
    {
        int32_t mode;
        int32_t backface;
    };
    if (PassThrough())
        m_RealDevice->SetNormalizationBackface(mode, backface);
    else if (m_Serializing)
        Command<kGfxCmdSetNormalizationBackface>(Payload{mode, int32_t(backface)});
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    struct Payload
    {
        uint8_t on;
        uint8_t separateSpecular;
        // Two explicit zero bytes place colorMaterial at offset 4 and keep undefined padding out
        // of the stream.
        uint8_t unused[2];
        int32_t colorMaterial;
    };
    if (PassThrough())
        m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
    else if (m_Serializing)
        Command<kGfxCmdSetFFLighting>(Payload{uint8_t(on), uint8_t(separateSpecular), {0, 0}, colorMaterial});
}

void GfxDeviceClient::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse,
                                  const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    struct Payload
    {
        ColorRGBAf colors[4];
        float shininess;
    };
    // Four colours of 16 bytes and one float make 68. RecordSetMaterial writes the same layout by
    // hand at the offsets 0, 16, 32, 48 and 64, so a change here has to be made there too.
    static_assert(sizeof(Payload) == 68);
    if (PassThrough())
        m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
    else if (m_Serializing)
        Command<kGfxCmdSetMaterial>(Payload{{ambient, diffuse, specular, emissive}, shininess});
}

void GfxDeviceClient::SetColor(const ColorRGBAf& color)
{
    if (PassThrough())
        m_RealDevice->SetColor(color);
    else if (m_Serializing)
        Command<kGfxCmdSetColor>(color);
}

void GfxDeviceClient::SetViewport(const GfxRect& rect)
{
    m_Viewport = rect;
    if (PassThrough())
        m_RealDevice->SetViewport(rect);
    else if (m_Serializing)
        Command<kGfxCmdSetViewport>(rect);
}

// Setting a rectangle also turns the scissor test on in the mirror. There is no separate enable
// call; DisableScissor is the way back.
void GfxDeviceClient::SetScissorRect(const GfxRect& rect)
{
    m_ScissorRect = rect;
    m_ScissorEnabled = 1;
    if (PassThrough())
        m_RealDevice->SetScissorRect(rect);
    else if (m_Serializing)
        Command<kGfxCmdSetScissorRect>(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (PassThrough())
        m_RealDevice->DisableScissor();
    else if (m_Serializing)
        Command<kGfxCmdDisableScissor>();
}

// Textures, programs and fixed-function state.

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                               const Surfex::PropertySheet* props,
                                                               bool hasVertexColorOrLighting,
                                                               bool usesAddSpecular)
{
    // Everything is checked before a record is made, because the serialized form has no reply
    // through which a failure could come back. A count of 0 is accepted, also with null stages.
    // The upper limit is the smaller of the device's texture units and the 8 stages the stream can
    // carry.
    if (m_RealDevice == nullptr || count < 0 || (count > 0 && stages == nullptr) ||
        count > GetGraphicsCaps().maxTexUnits || count > int(kGfxMaxTextureCombinerStages))
        return nullptr;
    // The supported combine modes are known to threadable devices only; for other devices this
    // check is skipped. One unsupported colour or alpha mode refuses the whole set.
    if (m_RealDevice->IsThreadable())
    {
        GfxThreadableDevice& real = *static_cast<GfxThreadableDevice*>(m_RealDevice);
        for (int i = 0; i < count; ++i)
            if (!real.IsCombineModeSupported(stages[i].colorCombiner) ||
                !real.IsCombineModeSupported(stages[i].alphaCombiner))
                return nullptr;
    }
    // A stage's texture dimension is looked up through the property sheet, and one texture
    // environment that does not suit its dimension refuses the set. Without the service the stages
    // are taken as they are.
    if (const ITexEnvServices* services = GetTexEnvServices())
        for (int i = 0; i < count; ++i)
        {
            const int dimension = services->FindTexEnvProperty(stages[i].texEnv, props).dimension;
            if (!services->IsTexEnvValidForTexture(stages[i].texEnv, dimension))
                return nullptr;
        }
    // The record keeps the stages, which SetTextureCombiners reads again at each bind. Its real
    // handle is set here when passing through; the command otherwise sends the record's address
    // for the reader to work on.
    ClientDeviceTextureCombiners* record =
        CreateClientTextureCombiners(count, stages, hasVertexColorOrLighting, usesAddSpecular);
    if (PassThrough())
        record->real = m_RealDevice->CreateTextureCombiners(count, stages, props, hasVertexColorOrLighting,
                                                            usesAddSpecular);
    else if (m_Serializing)
        Command<kGfxCmdCreateTextureCombiners>(
            static_cast<void*>(record),
            GfxCmdTextureCombinersArgs{count, uint8_t(hasVertexColorOrLighting), uint8_t(usesAddSpecular), {0, 0}});
    return record;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (textureCombiners == nullptr)
        return;
    auto* record = static_cast<ClientDeviceTextureCombiners*>(textureCombiners);
    textureCombiners = nullptr;
    // The record passes to the reader only if a command can really be written. Testing the queue
    // here matters: Command would drop the message silently and nobody would free the record.
    if (m_Serializing && m_CurrentQueue != nullptr)
    {
        // The reader deletes the real combiners and frees the record.
        Command<kGfxCmdDeleteTextureCombiners>(static_cast<void*>(record));
        return;
    }
    if (record->real != nullptr && m_RealDevice != nullptr)
        m_RealDevice->DeleteTextureCombiners(record->real);
    DestroyClientTextureCombiners(record);
}

// Updates the texture-generation masks, then binds the set. The serialized form resolves textures
// and constant colours on this thread, so the property sheet itself does not travel. A null handle
// is ignored and leaves the previous set bound.
void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                          const Surfex::PropertySheet* props)
{
    if (textureCombiners == nullptr)
        return;
    auto* record = static_cast<ClientDeviceTextureCombiners*>(textureCombiners);
    const int count = std::clamp(record->stageCount, 0, int(kGfxMaxTextureCombinerStages));
    const ITexEnvServices* services = GetTexEnvServices();
    // Texture generation needs of the combiners' units, the units above cleared.
    for (int unit = 0; unit < count; ++unit)
    {
        // Without the service the mode stays 0, which clears both bits of the unit.
        TextureID texture = 0;
        int texGen = 0;
        if (services != nullptr)
            services->GetTexEnvTexGen(record->stages[unit].texEnv, texture, texGen, props);
        SetTexGenBits(unit, texGen);
    }
    // A set of 2 stages after one of 4 clears the bits 2 to 31. That also drops what
    // SetTextureTransform noted for those units, so only the stages of the current set count.
    for (int unit = count; unit < 32; ++unit)
    {
        m_TexGenNeedsPosition &= ~(1u << unit);
        m_TexGenNeedsNormal &= ~(1u << unit);
    }
    if (PassThrough())
    {
        m_RealDevice->SetTextureCombiners(record->real, props);
        return;
    }
    if (!m_Serializing || m_CurrentQueue == nullptr)
        return;
    // A recorded binding would need a patch that refreshes the stage's texture at each call; the
    // environments do not say where their textures come from, so the recording cannot be replayed.
    if (IsRecording())
        m_CurrentContext->recordFailed = true;
    // Written by hand instead of through Command because two arrays follow the record pointer,
    // with a length that is known only at run time.
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdSetTextureCombiners);
    WriteGfxCommandItem<kGfxCmdSetTextureCombiners, 0>(queue, static_cast<void*>(record));
    if (count > 0)
    {
        // Both blocks are claimed in stream order before either is filled. For 3 stages that is 3
        // x 88 = 264 bytes of bindings, aligned to 8, and then 48 bytes of colours, aligned to 4.
        // If either claim is refused the loop fills nothing.
        uint8_t* bindings = queue.ClaimWrite(uint32_t(count) * kGfxTextureSlotBytes, 8);
        uint8_t* colors = queue.ClaimWrite(uint32_t(count) * sizeof(Vector4f), 4);
        for (int i = 0; i < count && bindings != nullptr && colors != nullptr; ++i)
        {
            const void* texEnv = record->stages[i].texEnv;
            // A default binding, used when there is no texture-environment service to resolve the
            // stage; the constant colour then stays zero. The reader thus gets a full entry per
            // stage either way.
            BuiltinTextureBinding property;
            property.SetDefault();
            ResolvedTextureBinding resolved;
            Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
            if (services != nullptr)
            {
                services->ResolveTexEnv(texEnv, i, props, resolved);
                color = services->GetTexEnvConstantColor(texEnv, props);
            }
            else
                resolved.Resolve(property);
            std::memcpy(bindings + size_t(i) * kGfxTextureSlotBytes, static_cast<const void*>(&resolved),
                        kGfxTextureSlotBytes);
            std::memcpy(colors + size_t(i) * sizeof(Vector4f), &color, sizeof(color));
        }
    }
    queue.SubmitWriteData();
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                                 float bias)
{
    if (PassThrough())
        m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
    else if (m_Serializing)
        Command<kGfxCmdSetTexture>(
            GfxCmdSetTexture{int32_t(shaderType), unit, samplerUnit, 0, uint64_t(texture), dim, bias});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int colorSpace)
{
    if (PassThrough())
        m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    else if (m_Serializing)
        Command<kGfxCmdSetTextureParams>(GfxCmdSetTextureParams{uint64_t(texture),
                                                                {texDim, filter, wrap, anisoLevel},
                                                                uint8_t(hasMipMap),
                                                                {0, 0, 0},
                                                                colorSpace});
}

// Keeps one bit per unit in two masks and rewrites both at each call, so a unit that changes from
// mode 2 to mode 1 loses its position bit and gains its normal bit. Unit 3 uses bit 8. Units
// outside 0 to 31 are ignored, because shifting by them would be undefined.
void GfxDeviceClient::SetTexGenBits(int unit, int texGen)
{
    if (unit < 0 || unit >= 32)
        return;
    const uint32_t bit = 1u << unit;
    m_TexGenNeedsPosition =
        NeedsPosition(texGen) ? (m_TexGenNeedsPosition | bit) : (m_TexGenNeedsPosition & ~bit);
    m_TexGenNeedsNormal = NeedsNormal(texGen) ? (m_TexGenNeedsNormal | bit) : (m_TexGenNeedsNormal & ~bit);
}

void GfxDeviceClient::SetTextureTransform(int unit, int dim, int texGen, bool identity,
                                          const Matrix4x4f& matrix)
{
    // The masks are updated on the client in either mode, since the position and normal queries
    // are answered here and not by the worker.
    SetTexGenBits(unit, texGen);
    if (PassThrough())
        m_RealDevice->SetTextureTransform(unit, dim, texGen, identity, matrix);
    else if (m_Serializing)
    {
        // The matrix is sent even when the identity flag is set: the item has a fixed size, and
        // the flag tells the device how to treat it.
        GfxCmdSetTextureTransform payload{unit, dim, texGen, int32_t(identity), {}};
        std::memcpy(payload.matrix, matrix.GetPtr(), sizeof(payload.matrix));
        Command<kGfxCmdSetTextureTransform>(payload);
    }
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (PassThrough())
    {
        m_RealDevice->SetTextureName(texture, name);
        return;
    }
    if (!m_Serializing || m_CurrentQueue == nullptr)
        return;
    // A null name is sent as empty text, which makes the length 1 for the zero byte alone.
    const char* text = name != nullptr ? name : "";
    // The length counts the zero byte: "wood" gives 5. The text is copied into the stream without
    // alignment, so the caller's string need not live on, and the next item is brought back to its
    // own alignment when it is written.
    const uint32_t length = uint32_t(std::strlen(text)) + 1;
    WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdSetTextureName);
    WriteGfxCommandItem<kGfxCmdSetTextureName, 0>(
        *m_CurrentQueue, GfxCmdSetTextureName{uint64_t(texture), int32_t(length), 0});
    if (uint8_t* out = m_CurrentQueue->ClaimWrite(length, 1))
        std::memcpy(out, text, length);
}

// Blocks until the program has been made. The command holds the addresses of the text view, the
// output and a local slot, which stay valid only because this waits. The slot starts as null, so
// null comes back if the worker stores nothing.
GpuProgram* GfxDeviceClient::CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output)
{
    if (!m_Threaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(source, output) : nullptr;
    // Always on the main ring: the worker makes the program and stores it into the slot.
    if (!m_RingReady)
        return nullptr;
    GpuProgram* program = nullptr;
    // The current queue is swapped for the main ring and put back after the wait. Inside a
    // recording the command would otherwise sit in the list, and the wait would be for something
    // nobody has started to read.
    CommandRingBuffer* queue = m_CurrentQueue;
    m_CurrentQueue = &m_MainRing;
    // The worker reads the text through the view, which outlives the wait for its reply.
    Command<kGfxCmdCreateGpuProgram>(GfxCmdCreateGpuProgram{&source, &output, &program});
    WaitForReply(kGfxCmdCreateGpuProgram);
    m_CurrentQueue = queue;
    return program;
}

// Hands over the caller's array itself, not a copy, so the array must stay in place until the
// reply, for which this waits. When the client is not threaded, a threadable device is called
// directly and another kind of device is left alone.
void GfxDeviceClient::CreateProgramVariant(GpuProgram* programs[kShaderTypeCount], int fogMode)
{
    if (m_Threaded && m_RingReady)
    {
        // Always on the main ring; the worker makes the variant before the reply.
        CommandRingBuffer* queue = m_CurrentQueue;
        m_CurrentQueue = &m_MainRing;
        Command<kGfxCmdCreateShaderFogVariant>(GfxCmdCreateShaderFogVariant{programs, fogMode, 0});
        WaitForReply(kGfxCmdCreateShaderFogVariant);
        m_CurrentQueue = queue;
    }
    else if (m_RealDevice != nullptr && m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(m_RealDevice)->CreateShaderFogVariant(programs, fogMode);
}

// Works out which stages are active, has parameters for the current fog mode made if they are not
// ready, and then binds. The serialized form carries the six programs and their parameter buffers
// with the values already taken from the sheet, so the reader needs no property sheet.
void GfxDeviceClient::SetShadersMainThread(const GfxShaderSet& shaders, const Surfex::PropertySheet* props)
{
    // A cleared mirror holds -1 and disabled fog 0; both mean the variant without fog.
    const int fog = m_Fog.mode > 0 ? m_Fog.mode : 0;
    DisplayListContext& context = *m_CurrentContext;
    GpuProgram* programs[kShaderTypeCount] = {};
    bool variantNeeded = false;
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        // The flags of all stages are cleared in this first loop and set in a second one, because
        // a combined program marks two stages. In a single loop the pass for the fragment stage
        // would clear the flag that the vertex stage had just set.
        context.shaderActive[type] = false;
        programs[type] = shaders.programs[type];
        const GpuProgramParameters* params = shaders.ParamsFor(type, fog);
        if (params != nullptr && params->GetStatus() != GpuProgramParameters::kStatusReady)
            variantNeeded = true;
    }
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        const GpuProgram* program = programs[type];
        if (program == nullptr)
            continue;
        // One program for the vertex and fragment stages marks both; a program of unknown type its own slot.
        if (program->GetProgramType() == kGpuProgramTypeCombined)
            context.shaderActive[kShaderVertex] = context.shaderActive[kShaderFragment] = true;
        else if (program->GetProgramType() == type || program->GetProgramType() < 0)
            context.shaderActive[type] = true;
    }
    // BeginRecording clears this flag, so within a recording it says whether shaders were set
    // since the start.
    context.shadersSet = true;
    // Without a stream no variant command is sent: the helper gets the shaders, the sheet and the
    // fog mode and works on the real device directly.
    if (variantNeeded && !m_Serializing)
    {
        GraphicsHelper::SetShaders(*m_RealDevice, shaders, props, fog);
        return;
    }
    if (variantNeeded)
    {
        // The variants must be made and the parameters marked ready before the payload is built,
        // because the buffer sizes written into it are read from those parameters.
        CreateProgramVariant(programs, fog);
        for (int type = 0; type < kShaderTypeCount; ++type)
            if (const GpuProgramParameters* params = shaders.ParamsFor(type, fog))
                params->MakeReady();
    }
    if (PassThrough())
    {
        GraphicsHelper::SetShaders(*m_RealDevice, shaders, props, fog);
        return;
    }
    if (!m_Serializing || m_CurrentQueue == nullptr)
        return;

    GfxCmdSetShaders payload{};
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        payload.programs[type] = shaders.programs[type];
        const GpuProgramParameters* params = shaders.ParamsFor(type, fog);
        payload.parameters[type] = params;
        // A stage without parameters gets a size of 0, and no block is written for it further
        // down. The sizes in the fixed part are what separates the blocks that follow.
        payload.parameterBytes[type] = params != nullptr ? int32_t(params->GetBufferSize()) : 0;
    }
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdSetShaders);
    WriteGfxCommandItem<kGfxCmdSetShaders, 0>(queue, payload);
    const IShaderPropertySheet* sheet = GraphicsHelper::GetShaderPropertySheet(props);
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        // Blocks follow in stage order with nothing between them. If the first stage has 64 bytes,
        // the second none and the third 30, the third stage's block starts 64 bytes after the
        // fixed part.
        const uint32_t bytes = uint32_t(payload.parameterBytes[type]);
        if (bytes == 0)
            continue;
        // Back to back after the fixed part, without alignment.
        uint8_t* out = queue.ClaimWrite(bytes, 1);
        if (out == nullptr)
            return;
        // Claimed stream memory may still hold bytes of older commands. The zeros are also what is
        // sent when there is no property sheet to take values from.
        std::memset(out, 0, bytes);
        if (sheet == nullptr)
            continue;
        bool missingTexture = false;
        shaders.ParamsFor(type, fog)->PrepareValues(*sheet, out, queue.GetBuffer(), RecordingPatches(),
                                                    &missingTexture);
        // A texture that is nowhere yet cannot be refreshed by a replay.
        if (IsRecording() && missingTexture)
            context.recordFailed = true;
    }
}

// Answers for the current context: inside a recording that is what the recording set, or what it
// inherited when it began. A type out of range gives false.
bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_CurrentContext->shaderActive[type];
}

// If there is neither a device to pass to nor a stream, the base class deals with the subprogram,
// so the call has an effect in that case too.
void GfxDeviceClient::DestroySubProgram(Surfex::SubProgram* subprogram)
{
    if (PassThrough())
        m_RealDevice->DestroySubProgram(subprogram);
    else if (m_Serializing)
        Command<kGfxCmdDestroySubProgram>(static_cast<const void*>(subprogram));
    else
        GfxDevice::DestroySubProgram(subprogram);
}

void GfxDeviceClient::DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count)
{
    if (PassThrough())
        m_RealDevice->DestroySubPrograms(subprograms, count);
    else if (m_Serializing)
    {
        // The worker frees each after the commands before it, which may still use it.
        for (size_t i = 0; i < count; ++i)
            Command<kGfxCmdDestroySubProgram>(static_cast<const void*>(subprograms[i]));
    }
    else
        FreeSubPrograms(subprograms, count);
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // Resets the built-in values of the lights from startLight to 7, so a start of 2 clears six
    // lights. A negative start counts as 0 for the mirrors, while the number itself is passed on
    // unchanged.
    for (int light = startLight < 0 ? 0 : startLight; light < 8; ++light)
        SetupLightBuiltins(light, GfxVertexLight{});
    if (PassThrough())
        m_RealDevice->DisableLights(startLight);
    else if (m_Serializing)
        Command<kGfxCmdDisableLights>(int32_t(startLight));
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    // A light outside 0 to 7 is dropped completely: neither the built-in values nor the device see
    // it.
    if (light < 0 || light > 7)
        return;
    SetupLightBuiltins(light, data);
    if (PassThrough())
        m_RealDevice->SetLight(light, data);
    else if (m_Serializing)
        Command<kGfxCmdSetLight>(int32_t(light), data);
}

void GfxDeviceClient::SetAmbient(const ColorRGBAf& ambient)
{
    m_Ambient = ambient;
    if (PassThrough())
        m_RealDevice->SetAmbient(ambient);
    else if (m_Serializing)
        Command<kGfxCmdSetAmbient>(ambient);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_Fog = fog;
    if (PassThrough())
        m_RealDevice->EnableFog(fog);
    else if (m_Serializing)
    {
        // Notes where the recording's latest fog parameters lie, and has to be read before Command
        // writes. With 100 bytes recorded, the code takes the bytes 100 to 103 and the parameters
        // start at 104. A later DisableFog replaces the note.
        if (IsRecording() && m_CurrentQueue != nullptr)
            // The payload follows the 4-byte code at a 4-aligned offset.
            m_CurrentContext->fogParamsOffset = int32_t(m_CurrentQueue->GetCurrentSize() + 4);
        Command<kGfxCmdEnableFog>(fog);
    }
}

void GfxDeviceClient::DisableFog()
{
    m_Fog.mode = 0;
    if (PassThrough())
        m_RealDevice->DisableFog();
    else if (m_Serializing)
    {
        if (IsRecording())
            m_CurrentContext->fogParamsOffset = DisplayListContext::kFogDisabled;
        Command<kGfxCmdDisableFog>();
    }
}

// Display lists.

bool GfxDeviceClient::RefuseWhileRecording(const char* operation)
{
    // A recorded command does not run before EndRecording, so waiting for its reply here could not
    // end. The answer true tells the caller to give up. The recording itself goes on, and
    // EndRecording reports the failure.
    if (!IsRecording())
        return false;
    ErrorString(FormatString("GfxDevice: %s waits for the device and cannot be recorded into a display list; "
                             "the recording is discarded",
                             operation));
    m_CurrentContext->recordFailed = true;
    return true;
}

// Redirects the stream into the recording context; from here calls are written there instead of
// being executed. Only one recording can be open, and a second call is refused without disturbing
// the first.
bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordDepth != 0)
    {
        ErrorString("GfxDevice: display-list recordings do not nest; BeginRecording refused");
        return false;
    }
    const DisplayListContext& previous = *m_CurrentContext;
    m_RecordDepth = 1;
    SetRecording(true);
    DisplayListContext& context = m_Contexts[1];
    // The recording starts with the active flags of the context it interrupts. Queries such as
    // IsPositionRequiredForTexGen would otherwise answer wrongly until the recording sets shaders
    // of its own.
    for (int type = 0; type < kShaderTypeCount; ++type)
        context.shaderActive[type] = previous.shaderActive[type];
    context.shadersSet = false;
    m_CurrentContext = &context;
    m_CurrentQueue = &context.queue;
    // Serializing is turned on here even for an unthreaded client, or while this thread owns the
    // device, since a list can only be made from written commands. EndRecording works the flag out
    // afresh.
    m_Serializing = true;
    return true;
}

// Closes the recorded stream, makes a list from it, goes back to the main ring and runs the list
// once, so the recorded commands take effect now. On success the list goes to the caller, who must
// release it; with a null outList it is released here.
bool GfxDeviceClient::EndRecording(GfxDisplayList** outList)
{
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordDepth == 0)
    {
        ErrorString("GfxDevice: EndRecording without BeginRecording");
        return false;
    }
    DisplayListContext& context = m_Contexts[1];
    WriteGfxCommandCode(context.queue, kGfxCmdEndRecording);
    // Read before the context is reset, which makes it ready for the next recording. The list is
    // built before the reset for the same reason: it is made from the context's buffer and notes.
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list = KAVRA_NEW(ThreadedDisplayList, kMemGfxThread)(
        context.queue.GetBuffer(), context.queue.GetCurrentSize(), context, this);
    context.Reset();
    // The client has to be back on the main ring before the list is called, or the call would be
    // written into the recording that was just emptied.
    m_RecordDepth = 0;
    SetRecording(false);
    m_CurrentContext = &m_Contexts[0];
    m_CurrentQueue = m_RingReady ? &m_MainRing : nullptr;
    // Returns to the state that would hold without the recording: a threaded client serializes
    // unless this thread owns the device, and an unthreaded one passes its calls through.
    m_Serializing = m_Threaded && m_ContextAcquireDepth == 0;
    // The recorded commands have not run yet.
    list->Call();
    // A recording that failed has still been run once above, so its commands are not lost. Only
    // the list is withheld, because replaying it would not give the same result.
    if (failed)
    {
        list->Release();
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

namespace
{
const IShaderPropertySheet* SheetOf(const Surfex::PropertySheet* props)
{
    IGfxPropertySheetServices* services = GetGfxPropertySheetServices();
    return services != nullptr ? services->AsShaderPropertySheet(props) : nullptr;
}
} // namespace

// The Record forms take values that may refer to properties. They claim the item inside the stream
// and resolve straight into it, so that the patches noted along the way refer to the bytes a
// replay has to refresh. The layout must equal what the plain setter of the same command writes.
void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                                          const Surfex::PropertySheet* props)
{
    if (m_CurrentQueue == nullptr)
        return;
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdSetBlendState);
    WriteGfxCommandItem<kGfxCmdSetBlendState, 0>(queue, static_cast<const void*>(state));
    if (uint8_t* out = queue.ClaimWrite(GfxCommandInfo(kGfxCmdSetBlendState).items[1].size, 4))
        ResolveFloatValue(alphaRef, *reinterpret_cast<float*>(out), RecordingPatches(), queue.GetBuffer(),
                          SheetOf(props));
}

void GfxDeviceClient::RecordSetMaterial(const Surfex::VectorValue& ambient, const Surfex::VectorValue& diffuse,
                                        const Surfex::VectorValue& specular, const Surfex::VectorValue& emissive,
                                        const Surfex::FloatValue& shininess, const Surfex::PropertySheet* props)
{
    if (m_CurrentQueue == nullptr)
        return;
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdSetMaterial);
    uint8_t* out = queue.ClaimWrite(GfxCommandInfo(kGfxCmdSetMaterial).items[0].size, 4);
    if (out == nullptr)
        return;
    const IShaderPropertySheet* sheet = SheetOf(props);
    const Surfex::VectorValue* colors[4] = {&ambient, &diffuse, &specular, &emissive};
    // Entry i lies at byte 16 * i: ambient at 0, diffuse at 16, specular at 32, emissive at 48.
    // The float behind them starts at 64, as in the payload of SetMaterial.
    for (int i = 0; i < 4; ++i)
        ResolveVectorValue(*colors[i], *reinterpret_cast<Vector4f*>(out + 16 * i), RecordingPatches(),
                           queue.GetBuffer(), sheet);
    ResolveFloatValue(shininess, *reinterpret_cast<float*>(out + 64), RecordingPatches(), queue.GetBuffer(), sheet);
}

void GfxDeviceClient::RecordSetColor(const Surfex::VectorValue& color, const Surfex::PropertySheet* props)
{
    if (m_CurrentQueue == nullptr)
        return;
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdSetColor);
    if (uint8_t* out = queue.ClaimWrite(GfxCommandInfo(kGfxCmdSetColor).items[0].size, 4))
        ResolveVectorValue(color, *reinterpret_cast<Vector4f*>(out), RecordingPatches(), queue.GetBuffer(),
                           SheetOf(props));
}

void GfxDeviceClient::RecordEnableFog(int fogMode, const Surfex::VectorValue& color, const Surfex::FloatValue& start,
                                      const Surfex::FloatValue& end, const Surfex::FloatValue& density,
                                      const Surfex::PropertySheet* props)
{
    if (m_CurrentQueue == nullptr)
        return;
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdEnableFog);
    // Taken after the code was written, so this is already the offset of the parameters; EnableFog
    // reads it before the code and therefore adds 4.
    m_CurrentContext->fogParamsOffset = int32_t(queue.GetCurrentSize());
    uint8_t* out = queue.ClaimWrite(GfxCommandInfo(kGfxCmdEnableFog).items[0].size, 4);
    if (out == nullptr)
        return;
    const IShaderPropertySheet* sheet = SheetOf(props);
    GfxFogParams* fog = reinterpret_cast<GfxFogParams*>(out);
    fog->mode = fogMode;
    ResolveVectorValue(color, fog->color, RecordingPatches(), queue.GetBuffer(), sheet);
    ResolveFloatValue(start, fog->start, RecordingPatches(), queue.GetBuffer(), sheet);
    ResolveFloatValue(end, fog->end, RecordingPatches(), queue.GetBuffer(), sheet);
    ResolveFloatValue(density, fog->density, RecordingPatches(), queue.GetBuffer(), sheet);
    // The mirror takes the values as resolved now. SetShadersMainThread needs the mode later in
    // the same recording to choose the fog variant.
    std::memcpy(&m_Fog, out, sizeof(m_Fog));
}

// Geometry: proxies of the real buffers (ThreadedVBO.h).

VBO* GfxDeviceClient::CreateVBO()
{
    if (m_RealDevice == nullptr)
        return nullptr;
    // The client hands out a proxy in both modes. DeleteVBO, SkinOnGPU and EndStaticBatching rely
    // on that when they cast a VBO to ThreadedVBO. Registering it lets the destructor and a device
    // reset find it.
    ThreadedVBO* vbo = KAVRA_NEW(ThreadedVBO, kMemGfxThread)(*this);
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // The proxy has to leave the list before its memory goes, because the destructor walks that
    // list.
    UnregisterVBO(vbo);
    KAVRA_DELETE(static_cast<ThreadedVBO*>(vbo), kMemGfxThread);
}

// Returns a reference, so it cannot report a failure: without a proxy of its own the client needs
// a real device here.
DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

// The real info is created by a direct call on this thread, without a command. The wrapper holds
// it together with the destination the caller chooses, which is a proxy that the real info must
// not be given as it is.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    GPUSkinningInfo* real = m_RealDevice != nullptr ? m_RealDevice->CreateGPUSkinningInfo() : nullptr;
    if (real == nullptr)
        return nullptr;
    return KAVRA_NEW(ClientGPUSkinningInfo, kMemGfxThread)(real);
}

// Skinning is gated by the threaded flag alone: while the main thread holds the context, the worker
// still runs these in order with the draws around them.
void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    auto* wrapper = static_cast<ClientGPUSkinningInfo*>(info);
    if (m_Threaded)
        Command<kGfxCmdDeleteGPUSkinningInfo>(static_cast<const void*>(wrapper->GetReal()));
    else if (m_RealDevice != nullptr)
        m_RealDevice->DeleteGPUSkinningInfo(wrapper->GetReal());
    // The command names the real info and not the wrapper, so the wrapper can be freed now even if
    // the worker has yet to read the command.
    KAVRA_DELETE(wrapper, kMemGfxThread);
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info == nullptr)
        return;
    auto* wrapper = static_cast<ClientGPUSkinningInfo*>(info);
    auto* destination = static_cast<ThreadedVBO*>(wrapper->GetDestVBO());
    if (m_Threaded)
    {
        // The worker puts the real VBO of the cell into the real info before it skins.
        Command<kGfxCmdSkinOnGPU>(static_cast<const void*>(wrapper->GetReal()),
                                  static_cast<const void*>(destination != nullptr ? destination->GetCell() : nullptr),
                                  uint8_t(lastThisFrame ? 1 : 0));
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // When calls pass through, the real info is pointed at the real buffer here, just before
    // skinning; in the threaded case the worker does this from the cell.
    wrapper->GetReal()->SetDestVBO(destination != nullptr ? destination->GetRealVBO() : nullptr);
    m_RealDevice->SkinOnGPU(wrapper->GetReal(), lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const void* skinData,
                                           bool dirty)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* real = static_cast<ClientGPUSkinningInfo*>(info)->GetReal();
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateSkinSourceData(real, vertData, skinData, dirty);
        return;
    }
    // The command carries the caller's pointers: wait until the worker has read through them. A list
    // would read them only when it runs, after the caller's memory may be gone: inside a recording the
    // command goes to the main ring (run now) and the recording is marked failed.
    CommandRingBuffer* queue = m_CurrentQueue;
    if (IsRecording())
    {
        m_CurrentContext->recordFailed = true;
        m_CurrentQueue = m_RingReady ? &m_MainRing : nullptr;
    }
    Command<kGfxCmdUpdateSkinSourceData>(static_cast<const void*>(real), vertData, skinData, uint8_t(dirty ? 1 : 0));
    m_CurrentQueue = queue;
    // The fence goes to the main ring behind the update, also during a recording. Once it has
    // passed, the worker has finished with the caller's vertex and skin data and both may be
    // changed or freed.
    WaitOnCPUFence(InsertCPUFence());
}

// Copies the poses into the stream, so unlike UpdateSkinSourceData it needs no fence and the
// caller may reuse the array on return. The count is written before the matrices and tells the
// reader how many follow.
void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* real = static_cast<ClientGPUSkinningInfo*>(info)->GetReal();
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateSkinBonePoses(real, boneCount, poses);
        return;
    }
    if (m_CurrentQueue == nullptr)
        return;
    // A negative count or a null array is sent as 0 poses: the command still goes out, with
    // nothing behind its count.
    const uint32_t count = boneCount > 0 && poses != nullptr ? uint32_t(boneCount) : 0u;
    // Calculated in 64 bits so that a huge bone count cannot wrap to a small size and slip past
    // the comparison with the ring.
    const uint64_t bytes = uint64_t(count) * sizeof(Matrix4x4f);
    // A pose array that could never fit the main ring would stall the stream: refused whole.
    if (m_CurrentQueue == &m_MainRing && bytes > m_MainRing.GetCurrentSize() / 2)
    {
        ErrorString(FormatString("GfxDevice: %d bone poses do not fit the command ring; not sent", boneCount));
        return;
    }
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdUpdateSkinBonePoses);
    WriteGfxCommandItem<kGfxCmdUpdateSkinBonePoses, 0>(queue, static_cast<const void*>(real));
    WriteGfxCommandItem<kGfxCmdUpdateSkinBonePoses, 1>(queue, int32_t(count));
    if (count > 0)
        if (uint8_t* out = queue.ClaimWrite(uint32_t(bytes), 4))
            std::memcpy(out, poses, size_t(bytes));
    queue.SubmitWriteData();
}

// Render surfaces.

RenderSurfaceHandle GfxDeviceClient::RealColor(RenderSurfaceHandle record) const
{
    // Dereferences the real device, so it may be called only when there is one; the uses here are
    // all in pass-through branches. RealDepth has the same condition.
    return GetRealColorSurface(record, *m_RealDevice);
}

RenderSurfaceHandle GfxDeviceClient::RealDepth(RenderSurfaceHandle record) const
{
    return GetRealDepthSurface(record, *m_RealDevice);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                              int samples, int depth, int dim,
                                                              int colorFormat, uint32_t createFlags)
{
    // The record is returned at once. Its real surface is set below when passing through;
    // otherwise the command carries the record's address, and the caller can already use the
    // handle in later commands, which the worker reads in the same order.
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->textureID = textureID;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->depth = depth;
    record->dimension = dim;
    record->format = colorFormat;
    record->flags = createFlags;
    record->colorSurface = true;
    if (PassThrough())
        record->real = m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim,
                                                              colorFormat, createFlags);
    else if (m_Serializing)
        Command<kGfxCmdCreateRenderColorSurface>(
            static_cast<const void*>(record),
            GfxCmdCreateRenderColorSurface{uint64_t(textureID), width, height, samples, depth, dim,
                                           colorFormat, int32_t(createFlags), 0});
    return record;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                              int samples, int dim, int depthFormat,
                                                              uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->textureID = textureID;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->dimension = dim;
    record->format = depthFormat;
    record->depthFormat = depthFormat;
    record->flags = createFlags;
    record->colorSurface = false;
    if (PassThrough())
        record->real = m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim,
                                                              depthFormat, createFlags);
    else if (m_Serializing)
        Command<kGfxCmdCreateRenderDepthSurface>(
            static_cast<const void*>(record),
            GfxCmdCreateRenderDepthSurface{uint64_t(textureID), width, height, samples, dim, depthFormat,
                                           int32_t(createFlags)});
    return record;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    if (rs == nullptr)
        return;
    ClientDeviceRenderSurface* record = Record(rs);
    // The surface is unbound before its record goes away. Otherwise a later draw or change of
    // targets would write a state into freed memory through the active slots.
    for (RenderSurfaceHandle& active : m_ActiveColorSurfaces)
        if (active == rs)
            active = nullptr;
    if (m_ActiveDepthSurface == rs)
        m_ActiveDepthSurface = nullptr;
    rs = nullptr;
    // The back buffer's records belong to the client. The caller's handle is cleared and the
    // surface unbound, but nothing is destroyed.
    if (record == m_BackBufferColorRecord || record == m_BackBufferDepthRecord)
        return;
    if (m_Serializing)
    {
        // The reader destroys the real surface and frees the record.
        Command<kGfxCmdDestroyRenderSurface>(static_cast<const void*>(record));
        return;
    }
    if (m_RealDevice != nullptr && record->real != nullptr)
        m_RealDevice->DestroyRenderSurface(record->real);
    delete record;
}

// Changes only the client's view of what is bound. The count is limited to 0 to 4 here, apart from
// the check in SetRenderTargetsWithFlags, because the loops below index four slots.
void GfxDeviceClient::ApplyRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                         RenderSurfaceHandle depthHandle)
{
    if (count < 0)
        count = 0;
    if (count > 4)
        count = 4;
    if (Tracking())
    {
        // A surface that is replaced and had contents moves to state 3, while a discarded one
        // stays at 0. Kept means the same slot: a surface that moves from slot 0 to slot 1 counts
        // as left.
        for (int slot = 0; slot < 4; ++slot)
        {
            RenderSurfaceHandle previous = m_ActiveColorSurfaces[slot];
            const bool kept = slot < count && colorHandles != nullptr && colorHandles[slot] == previous;
            if (previous != nullptr && !kept && Record(previous)->state != 0)
                Record(previous)->state = 3;
        }
        if (m_ActiveDepthSurface != nullptr && m_ActiveDepthSurface != depthHandle &&
            Record(m_ActiveDepthSurface)->state != 0)
            Record(m_ActiveDepthSurface)->state = 3;
    }
    // Slots from count upward become null, so setting one target after three leaves nothing of the
    // old ones in the slots 1 and 2.
    for (int slot = 0; slot < 4; ++slot)
        m_ActiveColorSurfaces[slot] = slot < count && colorHandles != nullptr ? colorHandles[slot] : nullptr;
    m_ActiveDepthSurface = depthHandle;
    RenderSurfaceHandle color = m_ActiveColorSurfaces[0];
    // Only the first colour target is compared with the depth surface, and the back buffer is
    // exempt. A mismatch is reported, but the targets stay set.
    if (color != nullptr && !color->backBuffer && depthHandle != nullptr &&
        (depthHandle->width != color->width || depthHandle->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                       RenderSurfaceHandle depthHandle, int mipLevel, int face)
{
    SetRenderTargetsWithFlags(count, colorHandles, depthHandle, mipLevel, face, 0);
}

void GfxDeviceClient::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                                RenderSurfaceHandle depthHandle, int mipLevel, int face,
                                                uint32_t flags)
{
    // Checked before the mirrors change, so a refused call leaves the earlier targets bound and
    // tracked. Zero targets are accepted, also with null handles.
    if (count < 0 || count > 4 || (count > 0 && colorHandles == nullptr))
    {
        ErrorString(FormatString("GfxDevice: %d colour targets cannot be set (1 to 4)", count));
        return;
    }
    ApplyRenderTargets(count, colorHandles, depthHandle);
    if (PassThrough())
    {
        RenderSurfaceHandle realColors[4] = {};
        for (int slot = 0; slot < count; ++slot)
            realColors[slot] = RealColor(colorHandles[slot]);
        m_RealDevice->SetRenderTargetsWithFlags(count, realColors, RealDepth(depthHandle), mipLevel, face,
                                                flags);
    }
    else if (m_Serializing)
    {
        // The stream carries the client's handles; the pass-through branch above is where this
        // thread has to look up the real ones itself.
        GfxCmdSetRenderTargets payload{{}, depthHandle, count, mipLevel, face, 0};
        for (int slot = 0; slot < count; ++slot)
            payload.color[slot] = colorHandles[slot];
        // Flags of 0 use the command that has no flags item. SetRenderTargets passes 0 and so
        // takes this form.
        if (flags == 0)
            Command<kGfxCmdSetRenderTargets>(payload);
        else
            Command<kGfxCmdSetRenderTargetsWithFlags>(payload, int32_t(flags));
    }
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    if (PassThrough())
        m_RealDevice->ResolveColorSurface(RealColor(srcHandle), RealColor(dstHandle));
    else if (m_Serializing)
        Command<kGfxCmdResolveColorSurface>(static_cast<const void*>(srcHandle),
                                            static_cast<const void*>(dstHandle));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    if (rs == nullptr)
        return;
    // State 0 says that there is nothing worth keeping, so ApplyRenderTargets will not move the
    // surface to state 3 when it is unbound.
    if (Tracking())
        Record(rs)->state = 0;
    if (PassThrough())
    {
        RenderSurfaceHandle real = rs->colorSurface ? RealColor(rs) : RealDepth(rs);
        m_RealDevice->DiscardContents(real);
    }
    else if (m_Serializing)
        Command<kGfxCmdDiscardContents>(static_cast<const void*>(rs));
}

// Forgets the clears and draws of the bound surfaces on the client alone. Nothing is sent, unlike
// with DiscardContents.
void GfxDeviceClient::ResetActiveSurfacesClearedFlag()
{
    if (!Tracking())
        return;
    for (RenderSurfaceHandle surface : m_ActiveColorSurfaces)
        if (surface != nullptr)
            Record(surface)->state = 0;
    if (m_ActiveDepthSurface != nullptr)
        Record(m_ActiveDepthSurface)->state = 0;
}

void GfxDeviceClient::ResetSurfaceClearedFlag(RenderSurfaceHandle rs)
{
    if (Tracking() && rs != nullptr)
        Record(rs)->state = 0;
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < 4 ? m_ActiveColorSurfaces[index] : nullptr;
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height) const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetSizeSupported(width, height)
                                   : GfxDevice::IsRenderTargetSizeSupported(width, height);
}

// Present and BeginFrameStats call this, so the back buffer starts a new frame without contents as
// far as the tracking is concerned.
void GfxDeviceClient::ResetBackBufferStates()
{
    m_BackBufferColorRecord->state = 0;
    m_BackBufferDepthRecord->state = 0;
}

// Texture uploads: the command, then its data block.

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize,
                                      int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, int usageMode, int colorSpace)
{
    if (PassThrough())
    {
        m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount,
                                      uploadFlags, skipMipLevels, usageMode, colorSpace);
        return;
    }
    if (!m_Serializing)
        return;
    // A size of 0 with a null pointer is valid and sends an empty block. The refusal comes before
    // the command is written, since a command without its block would leave the reader out of step
    // with everything behind it.
    if (srcSize < 0 || (srcSize > 0 && srcData == nullptr))
    {
        ErrorString(FormatString("GfxDevice: texture upload of %d bytes without data refused", srcSize));
        return;
    }
    Command<kGfxCmdUploadTexture2D>(
        GfxCmdUploadTexture2D{uint64_t(texture),
                              dimension,
                              srcSize,
                              width,
                              height,
                              format,
                              {mipCount, int32_t(uploadFlags), skipMipLevels, usageMode, colorSpace}});
    // Has to follow its command directly, because the reader takes the block's length from the
    // command's dataSize. Inline blocks are padded to a multiple of 4: 10 bytes of data occupy 12.
    WriteBufferData(srcData, uint32_t(srcSize));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int colorSpace)
{
    if (PassThrough())
    {
        m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format,
                                             colorSpace);
        return;
    }
    if (!m_Serializing)
        return;
    if (srcSize < 0 || (srcSize > 0 && srcData == nullptr))
    {
        ErrorString(FormatString("GfxDevice: texture upload of %d bytes without data refused", srcSize));
        return;
    }
    Command<kGfxCmdUploadTextureSubData2D>(GfxCmdUploadTextureSubData2D{
        uint64_t(texture), srcSize, {mipLevel, x, y, width, height, format, colorSpace}});
    WriteBufferData(srcData, uint32_t(srcSize));
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize,
                                        int faceDataSize, int size, int format, int mipCount,
                                        uint32_t uploadFlags, int colorSpace)
{
    if (PassThrough())
    {
        m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount,
                                        uploadFlags, colorSpace);
        return;
    }
    if (!m_Serializing)
        return;
    if (srcSize < 0 || (srcSize > 0 && srcData == nullptr))
    {
        ErrorString(FormatString("GfxDevice: texture upload of %d bytes without data refused", srcSize));
        return;
    }
    Command<kGfxCmdUploadTextureCube>(
        GfxCmdUploadTextureCube{uint64_t(texture),
                                srcSize,
                                {faceDataSize, size, format, mipCount, int32_t(uploadFlags), colorSpace},
                                0});
    WriteBufferData(srcData, uint32_t(srcSize));
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width,
                                      int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (PassThrough())
    {
        m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount,
                                      uploadFlags);
        return;
    }
    if (!m_Serializing)
        return;
    if (srcSize < 0 || (srcSize > 0 && srcData == nullptr))
    {
        ErrorString(FormatString("GfxDevice: texture upload of %d bytes without data refused", srcSize));
        return;
    }
    // Uses the payload struct of the cube upload, but the six words mean other things: width,
    // height and depth come first here, where the cube form has its face size, edge size and
    // format. The command code decides how to read them.
    Command<kGfxCmdUploadTexture3D>(GfxCmdUploadTextureCube{
        uint64_t(texture), srcSize, {width, height, depth, format, mipCount, int32_t(uploadFlags)}, 0});
    WriteBufferData(srcData, uint32_t(srcSize));
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (PassThrough())
        m_RealDevice->DeleteTexture(texture);
    else if (m_Serializing)
        Command<kGfxCmdDeleteTexture>(uint64_t(texture));
}

// Frames, presents and the lost device.

bool GfxDeviceClient::IsReadyToBeginFrame()
{
    // A threaded client can begin at any time, because BeginFrame does the waiting for an
    // outstanding present itself.
    if (m_Threaded)
        return true;
    return m_RealDevice != nullptr && m_RealDevice->IsReadyToBeginFrame();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serializing)
    {
        // Holds this thread to one outstanding present: the frame that was presented last must be
        // signalled before commands of a new frame go out. Without the wait the client could run
        // ever further ahead of the worker.
        if (m_PresentPending)
        {
            WaitForReply(kGfxCmdPresentFrame);
            m_PresentPending = false;
        }
        Command<kGfxCmdBeginFrame>();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrame();
}

void GfxDeviceClient::EndFrame()
{
    // A call outside a frame does nothing, so an extra EndFrame sends no command.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (PassThrough())
        m_RealDevice->EndFrame();
    else if (m_Serializing)
        Command<kGfxCmdEndFrame>();
}

// Ends the frame without waiting when serialized; the wait comes in the next BeginFrame. When
// passing through, toScreen chooses between the two present calls of the real device.
void GfxDeviceClient::Present(const GfxPresentRect* rect, bool toScreen)
{
    ResetBackBufferStates();
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
        {
            if (toScreen)
                m_RealDevice->PresentToScreen();
            else
                m_RealDevice->PresentFrame(rect);
        }
        return;
    }
    // Tells the worker whether a present is already waiting for its signal. BeginFrame waits once,
    // however many presents went out since the last one, so only the first of them is marked as
    // not already pending.
    const bool alreadyPending = m_PresentPending;
    m_PresentPending = true;
    m_PresentCounter += 1;
    if (m_CurrentQueue == nullptr)
        return;
    WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdPresentFrame);
    WriteGfxCommandItem<kGfxCmdPresentFrame, 0>(
        *m_CurrentQueue,
        GfxCmdPresentFrame{uint8_t(!alreadyPending), uint8_t(rect != nullptr), {0, 0}, m_PresentCounter});
    // The 40-byte rectangle follows only when there is one. The hasRect byte written above tells
    // the reader whether to expect it, so the two must agree.
    if (rect != nullptr)
        m_CurrentQueue->WriteValue(*rect, 4);
    m_CurrentQueue->SubmitWriteData();
}

bool GfxDeviceClient::IsValidState()
{
    // No real device counts as valid. HandleInvalidState relies on this: once it gets past its
    // first check there is a device to call.
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    const int kind = GetRenderer();
    // On these two renderers the buffer proxies are reset before the device recovers.
    if (kind == kGfxRendererOpenGLES20 || kind == kGfxRendererOpenGLES20Compatible)
        ForEachVBOReset();
    ReloadGfxResources(kGfxReloadRenderTextures);
    // An open frame is closed before the recovery and opened again only if the recovery worked.
    // After a failure the client is outside a frame, so the caller's own EndFrame then does
    // nothing.
    const bool wasInFrame = m_InsideFrame;
    if (wasInFrame)
        EndFrame();
    // The recovery runs on this thread. Acquiring waits for the worker, so the commands queued
    // before it, the EndFrame included, have been read by then.
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::ResetDynamicResourcesHook()
{
    if (m_RealDevice != nullptr)
        m_RealDevice->ResetDynamicResourcesHook();
}

void GfxDeviceClient::FinishRendering()
{
    if (PassThrough())
        m_RealDevice->FinishRendering();
    else if (m_Serializing && !RefuseWhileRecording("FinishRendering"))
    {
        Command<kGfxCmdFinishRendering>();
        WaitForReply(kGfxCmdFinishRendering);
    }
}

// Returns the number to pass to WaitOnCPUFence, or 0 when there is no stream to wait for; in that
// case the work has already been done on this thread.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // Always on the main ring: a fence inside a recording would pass only when the list runs.
    CommandRingBuffer* queue = m_CurrentQueue;
    m_CurrentQueue = m_RingReady ? &m_MainRing : nullptr;
    Command<kGfxCmdInsertCPUFence>();
    m_CurrentQueue = queue;
    // The command carries no number, so both sides can match fences only by counting them. Each
    // fence command must therefore raise this counter by exactly one.
    m_FenceCounter += 1;
    return m_FenceCounter;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // The number the next InsertCPUFence will return. It cannot be waited for before that call:
    // WaitOnCPUFence would refuse it as not handed out.
    return m_Threaded ? m_FenceCounter + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // With a counter of 7, fence 8 gives a distance of 1 and is refused, while 7 gives 0 and is
    // accepted. After a wrap, fence 0xFFFFFFFF against a counter of 2 gives -3 and still counts as
    // handed out.
    if (!GfxCPUFenceHandedOut(fence, m_FenceCounter))
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    if (m_ReplyWaiter != nullptr)
        WaitForReply(kGfxCmdInsertCPUFence);
    else if (m_Worker != nullptr && m_Worker->HasThread())
        m_Worker->WaitOnCPUFence(fence);
}

// Moves the device to this thread. The worker is asked to let go and waited for, then this thread
// takes the device, and only then do calls pass straight through. Calls may nest, and each needs
// its ReleaseThreadOwnership.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || RefuseWhileRecording("AcquireThreadOwnership"))
        return;
    // Only the first of nested calls does the exchange; the others raise the depth and return.
    m_ContextAcquireDepth += 1;
    if (m_ContextAcquireDepth != 1)
        return;
    Command<kGfxCmdAcquireThreadOwnership>();
    WaitForReply(kGfxCmdAcquireThreadOwnership);
    if (m_RealDevice != nullptr)
    {
        m_RealDevice->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
    }
    m_Serializing = false;
}

// Undoes the acquire in reverse: this thread lets the device go first, then the worker is told to
// take it back and waited for. After two acquires the first release only lowers the depth from 2
// to 1. A release without an acquire is ignored.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_ContextAcquireDepth <= 0)
        return;
    m_ContextAcquireDepth -= 1;
    if (m_ContextAcquireDepth != 0)
        return;
    if (m_RealDevice != nullptr)
        m_RealDevice->ReleaseThreadOwnership();
    m_Serializing = true;
    // On the main ring even while a list is recorded: the worker must see it now.
    CommandRingBuffer* queue = m_CurrentQueue;
    m_CurrentQueue = m_RingReady ? &m_MainRing : nullptr;
    Command<kGfxCmdReleaseThreadOwnership>();
    WaitForReply(kGfxCmdReleaseThreadOwnership);
    m_CurrentQueue = queue;
}

// Immediate mode.

namespace
{
// A 12-byte item shared by the vertex, the normal and the all-units texture coordinate commands.
struct Float3
{
    float x, y, z;
};
struct UnitFloat3
{
    int32_t unit;
    float x, y, z;
};
} // namespace

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (PassThrough())
        m_RealDevice->ImmediateVertex(x, y, z);
    else if (m_Serializing)
        Command<kGfxCmdImmediateVertex>(Float3{x, y, z});
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (PassThrough())
        m_RealDevice->ImmediateNormal(x, y, z);
    else if (m_Serializing)
        Command<kGfxCmdImmediateNormal>(Float3{x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (PassThrough())
        m_RealDevice->ImmediateColor(r, g, b, a);
    else if (m_Serializing)
        Command<kGfxCmdImmediateColor>(ColorRGBAf(r, g, b, a));
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (PassThrough())
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
    else if (m_Serializing)
        Command<kGfxCmdImmediateTexCoordAll>(Float3{x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (PassThrough())
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    else if (m_Serializing)
        Command<kGfxCmdImmediateTexCoord>(UnitFloat3{unit, x, y, z});
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (PassThrough())
        m_RealDevice->ImmediateBegin(type);
    else if (m_Serializing)
        Command<kGfxCmdImmediateBegin>(int32_t(type));
}

void GfxDeviceClient::ImmediateEnd()
{
    // The end of an immediate batch is where drawing happens, so the bound surfaces are marked as
    // drawn into here and not for each vertex.
    BeforeDrawCall(true);
    if (PassThrough())
        m_RealDevice->ImmediateEnd();
    else if (m_Serializing)
        Command<kGfxCmdImmediateEnd>();
}

// Read-back and draw hooks.

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (PassThrough())
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    if (!m_Serializing || RefuseWhileRecording("CaptureScreenshot"))
        return false;
    // The worker writes through the address of this local, which is valid because the function
    // waits. It starts as false, so an unanswered request reads as a failure.
    bool result = false;
    Command<kGfxCmdCaptureScreenshot>(GfxCmdCaptureScreenshot{left, bottom, width, height, rgba32, &result});
    WaitForReply(kGfxCmdCaptureScreenshot);
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                    int destX, int destY)
{
    if (PassThrough())
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    if (!m_Serializing || RefuseWhileRecording("ReadbackImage"))
        return false;
    // The command refers to the caller's image and to this local by address; the wait below keeps
    // both in place while the worker uses them.
    bool result = false;
    Command<kGfxCmdReadbackImage>(
        GfxCmdReadbackImage{&image, left, bottom, width, height, destX, destY, &result});
    WaitForReply(kGfxCmdReadbackImage);
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                            int y, int width, int height)
{
    if (PassThrough())
        m_RealDevice->GrabIntoRenderTexture(color != nullptr ? RealColor(color) : nullptr,
                                            depth != nullptr ? RealDepth(depth) : nullptr, x, y, width,
                                            height);
    else if (m_Serializing)
        Command<kGfxCmdGrabIntoRenderTexture>(GfxCmdGrabIntoRenderTexture{color, depth, x, y, width, height});
}

// Moves the bound surfaces to state 2, drawn into. It touches only the client's records, sends
// nothing and ignores its argument.
void GfxDeviceClient::BeforeDrawCall(bool)
{
    if (!Tracking())
        return;
    for (RenderSurfaceHandle surface : m_ActiveColorSurfaces)
        if (surface != nullptr)
            Record(surface)->state = 2;
    if (m_ActiveDepthSurface != nullptr)
        Record(m_ActiveDepthSurface)->state = 2;
}

// Fixed-function texture generation does not apply while a vertex shader is active, so the answer
// is false then, whatever the masks hold. Stage 3 tests bit 8. The other three queries follow the
// same rule.
bool GfxDeviceClient::IsPositionRequiredForTexGen(int texStageIndex) const
{
    if (IsShaderActive(kShaderVertex) || texStageIndex < 0 || texStageIndex >= 32)
        return false;
    return (m_TexGenNeedsPosition & (1u << texStageIndex)) != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen(int texStageIndex) const
{
    if (IsShaderActive(kShaderVertex) || texStageIndex < 0 || texStageIndex >= 32)
        return false;
    return (m_TexGenNeedsNormal & (1u << texStageIndex)) != 0;
}

bool GfxDeviceClient::IsPositionRequiredForTexGenAny() const
{
    return !IsShaderActive(kShaderVertex) && m_TexGenNeedsPosition != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGenAny() const
{
    return !IsShaderActive(kShaderVertex) && m_TexGenNeedsNormal != 0;
}

void GfxDeviceClient::ReservedSyncCall(uint64_t value)
{
    if (PassThrough())
        m_RealDevice->ReservedSyncCall(value);
    else if (m_Serializing && !RefuseWhileRecording("ReservedSyncCall"))
    {
        Command<kGfxCmdReservedSyncCall>(value);
        WaitForReply(kGfxCmdReservedSyncCall);
    }
}

// Statistics.

void GfxDeviceClient::ResetFrameStats()
{
    // Both sides keep counters: the base call works on the client's, and the device or the command
    // on the real one's. SynchronizeStats brings the draw numbers of the two together.
    GfxDevice::ResetFrameStats();
    if (PassThrough())
        m_RealDevice->ResetFrameStats();
    else if (m_Serializing)
        Command<kGfxCmdResetFrameStats>();
}

void GfxDeviceClient::BeginFrameStats()
{
    ResetBackBufferStates();
    GfxDevice::BeginFrameStats();
    if (m_Serializing)
    {
        // Starts the count of time lost to a full ring at zero, so that EndFrameStats subtracts
        // only the waits of this frame.
        if (m_CurrentQueue != nullptr)
            m_CurrentQueue->ResetWriterWaitTime();
        Command<kGfxCmdBeginFrameStats>();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    // Has to come first, because the wait time is taken off what this call leaves in the client's
    // frame time. A frame time of 0.016 with 0.003 spent waiting becomes 0.013.
    GfxDevice::EndFrameStats();
    if (m_Serializing)
    {
        // Time spent waiting for ring space is not frame time.
        if (m_CurrentQueue != nullptr)
            m_Stats.frameTime -= float(m_CurrentQueue->GetWriterWaitTime());
        Command<kGfxCmdEndFrameStats>();
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndFrameStats();
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    if (PassThrough())
        m_RealDevice->SaveStats();
    else if (m_Serializing)
        Command<kGfxCmdSaveStats>();
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    if (PassThrough())
        m_RealDevice->RestoreStats();
    else if (m_Serializing)
        Command<kGfxCmdRestoreStats>();
}

// Does not wait for the worker. A threaded client takes the snapshot made for an earlier request
// and asks for a new one, so its draw numbers lag by at least one call. An unthreaded client
// copies the current numbers.
void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
        {
            m_RealDevice->SynchronizeStats();
            m_Stats.CopyDrawGroup(m_RealDevice->GetFrameStats());
        }
        return;
    }
    // The worker's snapshot of the last synchronise command, then a new one.
    if (m_Worker != nullptr)
    {
        GfxDeviceStats last;
        m_Worker->GetLastFrameStats(last);
        m_Stats.CopyDrawGroup(last);
    }
    Command<kGfxCmdSynchronizeStats>();
}

void GfxDeviceClient::IssuePluginEvent(int eventID)
{
    if (PassThrough())
        m_RealDevice->IssuePluginEvent(eventID);
    else if (m_Serializing)
        Command<kGfxCmdIssuePluginEvent>(int32_t(eventID));
}

// Operations with base bodies.

void GfxDeviceClient::SetMaterialProperties(const GfxPropertyBlockView& block)
{
    GfxDevice::SetMaterialProperties(block);
    if (PassThrough())
    {
        m_RealDevice->SetMaterialProperties(block);
        return;
    }
    if (!m_Serializing || m_CurrentQueue == nullptr)
        return;
    // A null array counts as empty whatever its stated count, so the counts sent match the data
    // behind them. Records come first and then the values, both copied, so the block need not
    // outlive the call.
    const uint32_t recordCount = block.records != nullptr ? uint32_t(block.recordCount) : 0;
    const uint32_t valueCount = block.values != nullptr ? uint32_t(block.valueCount) : 0;
    struct Counts
    {
        int32_t records;
        int32_t values;
    };
    WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdSetMaterialProperties);
    WriteGfxCommandItem<kGfxCmdSetMaterialProperties, 0>(*m_CurrentQueue,
                                                         Counts{int32_t(recordCount), int32_t(valueCount)});
    if (recordCount > 0)
        if (uint8_t* out = m_CurrentQueue->ClaimWrite(recordCount * sizeof(GfxPropertyRecord), 4))
            std::memcpy(out, block.records, recordCount * sizeof(GfxPropertyRecord));
    if (valueCount > 0)
        if (uint8_t* out = m_CurrentQueue->ClaimWrite(valueCount * sizeof(uint32_t), 4))
            std::memcpy(out, block.values, valueCount * sizeof(uint32_t));
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (PassThrough())
        m_RealDevice->SetConstantBufferInfo(id, size);
    else if (m_Serializing)
        Command<kGfxCmdSetConstantBufferInfo>(int32_t(id), int32_t(size));
}

void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    // The base class is told too, since SkinMesh hands some records to its base version even in a
    // threaded client. EndSkinning pairs up in the same way.
    if (m_Threaded)
        Command<kGfxCmdBeginSkinning>(int32_t(maxSkinCount));
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    // A record that names its own output (the caller's CPU copy) is skinned here; the others go to the
    // worker, which maps the real buffer behind the proxy and skins straight into it.
    static_assert(sizeof(GfxCmdSkinRecord) == kSkinMeshStreamRecordBytes);
    IGfxSkinningServices* services = GetGfxSkinningServices();
    if (!m_Threaded || services == nullptr || services->NamesOutputMemory(skin))
        return GfxDevice::SkinMesh(skin, vbo);
    // Each run of a job frees its job memory: a list replaying it would free it again.
    if (IsRecording())
    {
        ErrorString("GfxDevice: a skin cannot be recorded into a display list; the recording is discarded");
        m_CurrentContext->recordFailed = true;
        // The worker will not get this skin, so the memory of its job has to be released here.
        services->ReleaseSkinMeshInfo(&skin);
        return false;
    }
    // The record's own layout is the skinning code's: it copies it, and the copy travels whole. Its job
    // memory goes with it; the worker frees it once the job ran, or at once when the buffer cannot be mapped.
    alignas(16) uint8_t copy[kSkinMeshRecordBytes] = {};
    services->CopySkinMeshInfo(skin, copy, nullptr);
    GfxCmdSkinRecord record;
    // The service fills a buffer of the full record size, and only its first 120 bytes, the part
    // meant for the stream, are sent.
    std::memcpy(record.bytes, copy, sizeof(record.bytes));
    void* cell = vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetCell() : nullptr;
    Command<kGfxCmdSkinMesh>(record, static_cast<const void*>(cell));
    // True says that the job was sent, not that the vertices are ready; the worker skins when it
    // gets to the command.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (m_Threaded)
        Command<kGfxCmdEndSkinning>();
    GfxDevice::EndSkinning();
}

// The batching calls test the threaded flag and not m_Serializing, as the skinning calls do.
// Begin, meshes and end thus go through one queue and reach the worker in order.
void GfxDeviceClient::BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginStaticBatching(channels, topology);
        return;
    }
    GfxCmdBeginStaticBatching payload{};
    std::memcpy(payload.channels, &channels, sizeof(payload.channels));
    payload.topology = int32_t(topology);
    Command<kGfxCmdBeginStaticBatching>(payload);
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount,
                                      const IndexBufferData& indices, uint32_t firstIndexByte,
                                      uint32_t indexCount)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    // Copies the 16-byte index record and not the indices it describes. Those have to stay as they
    // are until the worker has read the command.
    Command<kGfxCmdStaticBatchMesh>(GfxCmdStaticBatchMesh{int32_t(firstVertex), int32_t(vertexCount), indices,
                                                          int32_t(firstIndexByte), int32_t(indexCount)});
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int channels)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndStaticBatching(vbo, matrix, transformType, channels);
        return;
    }
    // The command names the worker's VBO through the proxy's cell.
    GfxCmdEndStaticBatching payload{};
    payload.vboCell = static_cast<ThreadedVBO&>(vbo).GetCell();
    std::memcpy(payload.matrix, matrix.GetPtr(), sizeof(payload.matrix));
    payload.transformType = transformType;
    payload.channels = channels;
    Command<kGfxCmdEndStaticBatching>(payload);
}

void GfxDeviceClient::BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelsInVBO,
                                           size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginDynamicBatching(channels, channelsInVBO, maxVertices, maxIndices, topology);
        return;
    }
    // Zero-initialised so that the two unused words go out as 0 and not as whatever was on the
    // stack.
    GfxCmdBeginDynamicBatching payload{};
    std::memcpy(payload.channels, &channels, sizeof(payload.channels));
    payload.channelMask = channelsInVBO;
    payload.vertexCapacity = maxVertices;
    payload.indexCapacity = maxIndices;
    payload.topology = int32_t(topology);
    Command<kGfxCmdBeginDynamicBatching>(payload);
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                       uint32_t firstVertex, uint32_t vertexCount,
                                       const IndexBufferData& indices, uint32_t firstIndexByte,
                                       uint32_t indexCount)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices,
                                           firstIndexByte, indexCount);
        return;
    }
    GfxCmdDynamicBatchMesh payload{};
    std::memcpy(payload.matrix, matrix.GetPtr(), sizeof(payload.matrix));
    payload.vertices = vertices;
    payload.firstVertex = int32_t(firstVertex);
    payload.vertexCount = int32_t(vertexCount);
    payload.indices = indices;
    // Despite its name this field carries an offset in bytes, as the parameter does.
    payload.firstIndex = int32_t(firstIndexByte);
    payload.indexCount = int32_t(indexCount);
    Command<kGfxCmdDynamicBatchMesh>(payload);
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    Command<kGfxCmdEndDynamicBatching>(int32_t(transformType));
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                         const ColorRGBAf& color)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
        return;
    }
    // The colour travels packed as the batch packs it; a null matrix (the identity) as a flag.
    GfxCmdDynamicBatchSprite payload{};
    // A null matrix is sent as the identity, so the payload holds a usable matrix in both cases,
    // and the flag word set below keeps the two apart.
    Matrix4x4f identity;
    identity.SetIdentity();
    std::memcpy(payload.matrix, (matrix != nullptr ? *matrix : identity).GetPtr(), sizeof(payload.matrix));
    // Vertices and indices travel as addresses. The caller's arrays must therefore stay alive and
    // unchanged until the worker has handled the command.
    payload.vertices = uint64_t(reinterpret_cast<uintptr_t>(vertices));
    payload.vertexCount = int32_t(vertexCount);
    payload.unused = matrix != nullptr ? 1 : 0;
    payload.indices = uint64_t(reinterpret_cast<uintptr_t>(indices));
    payload.indexCount = int32_t(indexCount);
    payload.color = int32_t(PackBatchColor(color));
    Command<kGfxCmdDynamicBatchSprite>(payload);
}

void GfxDeviceClient::DynamicBatchSprites(const DynamicBatchSpriteItem* items, size_t count)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DynamicBatchSprites(items, count);
        return;
    }
    // One command per sprite, as the single calls send them.
    for (size_t i = 0; i < count; ++i)
        DynamicBatchSprite(items[i].matrix, items[i].vertices, items[i].vertexCount, items[i].indices,
                           items[i].indexCount, items[i].color);
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    struct Payload
    {
        int32_t tris, verts, calls;
    };
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
        return;
    }
    Command<kGfxCmdAddBatchingStats>(Payload{batchedTris, batchedVerts, batchedCalls});
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle,
                                              RenderSurfaceHandle depthHandle)
{
    if (PassThrough())
        m_RealDevice->ResolveDepthIntoTexture(RealColor(colorHandle), RealDepth(depthHandle));
    else if (m_Serializing)
        Command<kGfxCmdResolveDepthIntoTexture>(GfxCmdSurfacePair{colorHandle, depthHandle});
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags)
{
    if (surf == nullptr)
        return;
    // Bits in keepFlags survive and the new flags are added. Old flags 6 with keepFlags 2 and
    // flags 8 give (6 & 2) | 8 = 10. The device gets both masks and not the result, as its own
    // record may hold other bits.
    surf->flags = (surf->flags & keepFlags) | flags;
    if (PassThrough())
    {
        RenderSurfaceHandle real = surf->colorSurface ? RealColor(surf) : RealDepth(surf);
        m_RealDevice->SetSurfaceFlags(real, flags, keepFlags);
    }
    else if (m_Serializing)
        Command<kGfxCmdSetSurfaceFlags>(GfxCmdSetSurfaceFlags{surf, int32_t(flags), int32_t(keepFlags)});
}

NativeTextureHandle GfxDeviceClient::ResolveNativeTexturePointer(intptr_t nativeTex)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::ResolveNativeTexturePointer(nativeTex);
    // Brings the device to this thread for the length of the call. In a threaded client both ends
    // wait for the worker, so a single query costs two round trips; inside an outer acquire only
    // the depth changes. The other native-handle methods are built the same way.
    AcquireThreadOwnership();
    NativeTextureHandle result = m_RealDevice->ResolveNativeTexturePointer(nativeTex);
    ReleaseThreadOwnership();
    return result;
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex)
{
    if (m_RealDevice == nullptr)
        return;
    AcquireThreadOwnership();
    m_RealDevice->RegisterNativeTexture(texture, nativeTex);
    ReleaseThreadOwnership();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    if (m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID id)
{
    if (m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeTexturePointer(id);
    ReleaseThreadOwnership();
    return result;
}

uint32_t GfxDeviceClient::GetNativeTextureID(TextureID id)
{
    if (m_RealDevice == nullptr)
        return 0;
    AcquireThreadOwnership();
    const uint32_t result = m_RealDevice->GetNativeTextureID(id);
    ReleaseThreadOwnership();
    return result;
}

GfxTileSize GfxDeviceClient::CreateTiledTexture(TextureID texture, int p0, int p1, int p2, int p3, int p4)
{
    if (PassThrough())
        return m_RealDevice->CreateTiledTexture(texture, p0, p1, p2, p3, p4);
    if (!m_Serializing || RefuseWhileRecording("CreateTiledTexture"))
        return GfxTileSize{1, 1};
    // Two 32-bit ones side by side, the same 1 by 1 size that a refused call returns. If the
    // worker stores nothing, the caller still gets a size it can divide by.
    uint64_t slot = 0x100000001ull;
    Command<kGfxCmdCreateTiledTexture>(
        GfxCmdCreateTiledTexture{uint64_t(texture), {p0, p1, p2, p3, p4}, 0, &slot});
    WaitForReply(kGfxCmdCreateTiledTexture);
    GfxTileSize size;
    std::memcpy(&size, &slot, sizeof(size));
    return size;
}

void GfxDeviceClient::UploadTextureTile(TextureID texture, int p0, int p1, int p2, const uint8_t* data,
                                        int dataSize, int p3)
{
    if (PassThrough())
    {
        m_RealDevice->UploadTextureTile(texture, p0, p1, p2, data, dataSize, p3);
        return;
    }
    // Written only with data to upload.
    if (!m_Serializing || data == nullptr || dataSize <= 0)
        return;
    Command<kGfxCmdUploadTextureTile>(
        GfxCmdUploadTextureTile{uint64_t(texture), {p0, p1, p2}, dataSize, p3, 0});
    WriteBufferData(data, uint32_t(dataSize));
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    // Only this one renderer kind has a format to report; all others, and a client without a
    // device, give 0.
    if (m_RealDevice == nullptr || m_RealDevice->GetRenderer() != kGfxRendererOpenGLES20)
        return 0;
    // The active colour surface's own format; with the back buffer (or nothing) active, the back end's.
    RenderSurfaceHandle first = m_ActiveColorSurfaces[0];
    if (first != nullptr && !first->backBuffer && Record(first)->real != nullptr)
        return Record(first)->format;
    return m_RealDevice->GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    // The answer is format 2 unless this renderer cannot render to it. The array is indexed by
    // that same format, and the fallback is the default format.
    if (m_RealDevice != nullptr && m_RealDevice->GetRenderer() == kGfxRendererOpenGLES20 &&
        !GetGraphicsCaps().supportsRenderTextureFormat[2])
        return GetDefaultRTFormat();
    return 2;
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (PassThrough())
        m_RealDevice->SetStereoTarget(eye);
    else if (m_Serializing)
        Command<kGfxCmdSetStereoTarget>(int32_t(eye));
}

// Compute.

namespace
{
// The most constant buffers one call handles (the real device's operations take local arrays of this size).
const unsigned kMaxComputeConstantBuffers = 16;
} // namespace

void GfxDeviceClient::SetComputeBufferData(uint32_t bufferHandle, const void* data, size_t size)
{
    if (PassThrough())
    {
        m_RealDevice->SetComputeBufferData(bufferHandle, data, size);
        return;
    }
    if (!m_Serializing || m_CurrentQueue == nullptr)
        return;
    // The stream's bulk length has 32 bits, so a larger size is refused instead of being cut. The
    // check comes before the code is written so that no half command is left behind.
    if ((size > 0 && data == nullptr) || size > 0xFFFFFFFFu)
    {
        ErrorString(FormatString("GfxDevice: compute buffer data of %zu bytes refused", size));
        return;
    }
    WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdSetComputeBufferData);
    WriteGfxCommandItem<kGfxCmdSetComputeBufferData, 0>(*m_CurrentQueue, uint64_t(bufferHandle));
    WriteGfxCommandItem<kGfxCmdSetComputeBufferData, 1>(*m_CurrentQueue, uint64_t(size));
    // The data goes in bulk form whatever its length, in chunks of 4096 bytes: 10,000 bytes make
    // two full chunks and one of 1808. The size item written before it tells the reader how much
    // to expect.
    m_CurrentQueue->WriteBulkData(data, uint32_t(size), kGfxBulkAlignment, kGfxBulkChunkSize);
    m_CurrentQueue->SubmitWriteData();
}

void GfxDeviceClient::GetComputeBufferData(uint32_t bufferHandle, void* dest, size_t destSize)
{
    if (PassThrough())
        m_RealDevice->GetComputeBufferData(bufferHandle, dest, destSize);
    else if (m_Serializing && !RefuseWhileRecording("GetComputeBufferData"))
    {
        // The handle, the size and the destination, in that order.
        Command<kGfxCmdGetComputeBufferData>(uint64_t(bufferHandle), uint64_t(destSize),
                                             uint64_t(reinterpret_cast<uintptr_t>(dest)));
        WaitForReply(kGfxCmdGetComputeBufferData);
    }
}

void GfxDeviceClient::CopyComputeBufferCount(uint32_t srcBuffer, uint32_t dstBuffer, uint32_t dstOffset)
{
    if (PassThrough())
        m_RealDevice->CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
    else if (m_Serializing)
        Command<kGfxCmdCopyComputeBufferCount>(uint64_t(srcBuffer), uint64_t(dstBuffer), int32_t(dstOffset));
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID tid)
{
    if (PassThrough())
        m_RealDevice->SetRandomWriteTargetTexture(index, tid);
    else if (m_Serializing)
        Command<kGfxCmdSetRandomWriteTargetTexture>(int32_t(index), uint64_t(tid));
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, uint32_t bufferHandle)
{
    if (PassThrough())
        m_RealDevice->SetRandomWriteTargetBuffer(index, bufferHandle);
    else if (m_Serializing)
        Command<kGfxCmdSetRandomWriteTargetBuffer>(int32_t(index), uint64_t(bufferHandle));
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (PassThrough())
        m_RealDevice->ClearRandomWriteTargets();
    else if (m_Serializing)
        Command<kGfxCmdClearRandomWriteTargets>();
}

// Null is returned only for refused input. Otherwise the caller gets a cell at once, whose real
// program is filled in here or by the worker later, so a non-null handle does not show that the
// program could be created.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    if ((codeSize > 0 && code == nullptr) || codeSize > 0xFFFFFFFFu)
    {
        ErrorString(FormatString("GfxDevice: compute program of %zu bytes refused", codeSize));
        return nullptr;
    }
    ClientComputeProgramCell* cell = new ClientComputeProgramCell();
    if (PassThrough())
        cell->real =
            uint64_t(reinterpret_cast<uintptr_t>(m_RealDevice->CreateComputeProgram(code, codeSize)));
    else if (m_Serializing && m_CurrentQueue != nullptr)
    {
        WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdCreateComputeProgram);
        WriteGfxCommandItem<kGfxCmdCreateComputeProgram, 0>(*m_CurrentQueue, static_cast<void*>(cell));
        WriteGfxCommandItem<kGfxCmdCreateComputeProgram, 1>(*m_CurrentQueue, uint64_t(codeSize));
        m_CurrentQueue->WriteBulkData(code, uint32_t(codeSize), kGfxBulkAlignment, kGfxBulkChunkSize);
        m_CurrentQueue->SubmitWriteData();
    }
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    if (cpHandle == nullptr)
        return;
    ClientComputeProgramCell* cell = static_cast<ClientComputeProgramCell*>(cpHandle);
    cpHandle = nullptr;
    // The cell changes owner with the command and must not be touched here afterwards. It cannot
    // be freed earlier, because dispatches queued before it still read the program through it.
    if (m_Serializing)
    {
        // The reader destroys the real program and frees the cell.
        Command<kGfxCmdDestroyComputeProgram>(static_cast<const void*>(cell));
        return;
    }
    if (m_RealDevice != nullptr)
    {
        ComputeProgramHandle real = reinterpret_cast<ComputeProgramHandle>(uintptr_t(cell->real));
        m_RealDevice->DestroyComputeProgram(real);
    }
    delete cell;
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ComputeBufferHandle* outHandles)
{
    // Too many buffers is reported, while a zero count or a null array returns quietly. A refusal
    // leaves the caller's handles as they were.
    if (count == 0 || outHandles == nullptr || sizes == nullptr || count > kMaxComputeConstantBuffers)
    {
        if (count > kMaxComputeConstantBuffers)
            ErrorString(FormatString("GfxDevice: %u compute constant buffers refused (at most %u)", count,
                                     kMaxComputeConstantBuffers));
        return;
    }
    // The cells are made before either branch, so the caller has its handles even though the
    // serialized form creates the real buffers later.
    for (unsigned i = 0; i < count; ++i)
    {
        ClientComputeConstantBufferCell* cell = new ClientComputeConstantBufferCell();
        cell->size = sizes[i];
        outHandles[i] = cell;
    }
    if (PassThrough())
    {
        ComputeBufferHandle real[kMaxComputeConstantBuffers] = {};
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
        for (unsigned i = 0; i < count; ++i)
            static_cast<ClientComputeConstantBufferCell*>(outHandles[i])->real =
                uint64_t(reinterpret_cast<uintptr_t>(real[i]));
    }
    else if (m_Serializing && m_CurrentQueue != nullptr)
    {
        WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdCreateComputeConstantBuffers);
        WriteGfxCommandItem<kGfxCmdCreateComputeConstantBuffers, 0>(*m_CurrentQueue, int32_t(count));
        // The cell addresses follow the count as an array of 8-byte values, which the reader has
        // to walk in the same order as the caller's handles.
        for (unsigned i = 0; i < count; ++i)
            m_CurrentQueue->WriteValue(static_cast<void*>(outHandles[i]), 8);
    }
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles)
{
    if (count == 0 || handles == nullptr)
        return;
    if (count > kMaxComputeConstantBuffers)
    {
        ErrorString(FormatString("GfxDevice: %u compute constant buffers refused (at most %u)", count,
                                 kMaxComputeConstantBuffers));
        return;
    }
    if (m_Serializing)
    {
        // The reader frees the cells.
        if (m_CurrentQueue != nullptr)
        {
            WriteGfxCommandCode(*m_CurrentQueue, kGfxCmdDestroyComputeConstantBuffers);
            WriteGfxCommandItem<kGfxCmdDestroyComputeConstantBuffers, 0>(*m_CurrentQueue, int32_t(count));
            for (unsigned i = 0; i < count; ++i)
                m_CurrentQueue->WriteValue(static_cast<void*>(handles[i]), 8);
        }
    }
    else
    {
        // The real handles are collected before the cells that hold them are deleted, and then go
        // to the device in one call. A null entry stays null.
        ComputeBufferHandle real[kMaxComputeConstantBuffers] = {};
        for (unsigned i = 0; i < count; ++i)
        {
            ClientComputeConstantBufferCell* cell = static_cast<ClientComputeConstantBufferCell*>(handles[i]);
            real[i] =
                cell != nullptr ? reinterpret_cast<ComputeBufferHandle>(uintptr_t(cell->real)) : nullptr;
            delete cell;
        }
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    // Reached on both paths: the cells are gone or belong to the reader by now, so the caller's
    // handles must not be used again.
    for (unsigned i = 0; i < count; ++i)
        handles[i] = nullptr;
}

void GfxDeviceClient::CreateComputeBuffer(uint32_t id, size_t count, size_t stride, uint32_t flags)
{
    if (PassThrough())
        m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
    else if (m_Serializing)
        Command<kGfxCmdCreateComputeBuffer>(uint64_t(id), uint64_t(count), uint64_t(stride), int32_t(flags));
}

void GfxDeviceClient::DestroyComputeBuffer(uint32_t handle)
{
    if (handle == 0)
        return;
    if (PassThrough())
        m_RealDevice->DestroyComputeBuffer(handle);
    else if (m_Serializing)
        Command<kGfxCmdDestroyComputeBuffer>(uint64_t(handle));
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX,
                                             unsigned threadsY, unsigned threadsZ)
{
    if (cpHandle == nullptr)
        return;
    // The stream carries the cell and not the real program. A dispatch can thus follow the
    // creation directly: by the time the worker reads it, it has already filled the cell.
    ClientComputeProgramCell* cell = static_cast<ClientComputeProgramCell*>(cpHandle);
    if (PassThrough())
        m_RealDevice->DispatchComputeProgram(reinterpret_cast<ComputeProgramHandle>(uintptr_t(cell->real)),
                                             threadsX, threadsY, threadsZ);
    else if (m_Serializing)
        Command<kGfxCmdDispatchComputeProgram>(static_cast<const void*>(cell), int32_t(threadsX),
                                               int32_t(threadsY), int32_t(threadsZ));
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (PassThrough())
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    else if (m_Serializing)
        Command<kGfxCmdDrawNullGeometry>(int32_t(topology), int32_t(vertexCount), int32_t(instanceCount));
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t bufferHandle,
                                               uint32_t bufferOffset)
{
    if (PassThrough())
        m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
    else if (m_Serializing)
        Command<kGfxCmdDrawNullGeometryIndirect>(int32_t(topology), uint64_t(bufferHandle),
                                                 int32_t(bufferOffset));
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles,
                                                   uint32_t bindMask, const uint32_t* sizes,
                                                   const uint8_t* data)
{
    if (count == 0 || handles == nullptr)
        return;
    if (count > kMaxComputeConstantBuffers)
    {
        ErrorString(FormatString("GfxDevice: %u compute constant buffers refused (at most %u)", count,
                                 kMaxComputeConstantBuffers));
        return;
    }
    if (!PassThrough())
    {
        if (m_Serializing && m_CurrentQueue != nullptr)
            WriteComputeConstantBuffers(count, handles, bindMask, sizes, data);
        return;
    }
    // Translates the client's cells into the device's handles. The array has room for the largest
    // count accepted above, and null cells are passed on as null.
    ComputeBufferHandle real[kMaxComputeConstantBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        const ClientComputeConstantBufferCell* cell =
            static_cast<ClientComputeConstantBufferCell*>(handles[i]);
        real[i] = cell != nullptr ? reinterpret_cast<ComputeBufferHandle>(uintptr_t(cell->real)) : nullptr;
    }
    m_RealDevice->UpdateComputeConstantBuffers(count, real, bindMask, sizes, data);
}

// 10150: per buffer its cell, size, offset into the data and bind point (the buffers' blocks follow each
// other in the data, each bound at its own index), then the data in bulk.
void GfxDeviceClient::WriteComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles, uint32_t bindMask,
                                                  const uint32_t* sizes, const uint8_t* data)
{
    // Added up in 64 bits so that 16 sizes of 32 bits cannot wrap. The limit of 0x7FFFFFFF matches
    // the signed 32-bit size and offset fields. A null size array counts as all zero, which needs
    // no data.
    uint64_t total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += sizes != nullptr ? sizes[i] : 0;
    if (total > 0x7FFFFFFFu || (total > 0 && data == nullptr))
    {
        ErrorString(FormatString("GfxDevice: compute constant data of %llu bytes refused",
                                 static_cast<unsigned long long>(total)));
        return;
    }
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdUpdateComputeConstantBuffers);
    WriteGfxCommandItem<kGfxCmdUpdateComputeConstantBuffers, 0>(queue, int32_t(count));
    WriteGfxCommandItem<kGfxCmdUpdateComputeConstantBuffers, 1>(queue, int32_t(bindMask));
    // Running start of each buffer's block in the shared data. Sizes of 16, 64 and 32 give the
    // offsets 0, 16 and 80 and a total of 112. The loop index doubles as the bind point, so the
    // order of the handles matters.
    uint32_t offset = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        const uint32_t size = sizes != nullptr ? sizes[i] : 0;
        queue.WriteValue(static_cast<void*>(handles[i]), 8);
        queue.WriteValue(int32_t(size), 4);
        queue.WriteValue(int32_t(offset), 4);
        queue.WriteValue(int32_t(i), 4);
        offset += size;
    }
    // The total goes ahead of the bulk data so that the reader knows its length without adding up
    // the entries.
    queue.WriteValue(total, 8);
    queue.WriteBulkData(data, uint32_t(total), kGfxBulkAlignment, kGfxBulkChunkSize);
    queue.SubmitWriteData();
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& resources)
{
    if (PassThrough())
    {
        m_RealDevice->UpdateComputeResources(resources);
        return;
    }
    if (!m_Serializing || m_CurrentQueue == nullptr)
        return;
    constexpr int kMax = ComputeResourceBindings::kMaxBindings;
    // All four counts are checked before anything is written, because stopping halfway would leave
    // an unfinished command in the stream. The limit is the size of the binding arrays.
    for (int groupCount : {resources.textureCount, resources.samplerCount, resources.bufferCount,
                           resources.writeBufferCount})
        if (groupCount < 0 || groupCount > kMax)
        {
            ErrorString(FormatString("GfxDevice: %d compute resource bindings in one group refused (at most %d)",
                                     groupCount, kMax));
            return;
        }
    // 10151: four groups, each its count and then its entries.
    CommandRingBuffer& queue = *m_CurrentQueue;
    WriteGfxCommandCode(queue, kGfxCmdUpdateComputeResources);
    // A group writes its count even when it is 0. Nothing else separates the groups, so the counts
    // are how the reader finds where the next one starts.
    queue.WriteValue(resources.textureCount, 4);
    for (int i = 0; i < resources.textureCount; ++i)
    {
        queue.WriteValue(resources.textures[i], 8);
        queue.WriteValue(resources.textureBindPoints[i], 4);
    }
    queue.WriteValue(resources.samplerCount, 4);
    for (int i = 0; i < resources.samplerCount; ++i)
        queue.WriteValue(resources.samplerBindPoints[i], 4);
    queue.WriteValue(resources.bufferCount, 4);
    for (int i = 0; i < resources.bufferCount; ++i)
    {
        queue.WriteValue(resources.buffers[i], 8);
        queue.WriteValue(resources.bufferBindPoints[i], 4);
    }
    queue.WriteValue(resources.writeBufferCount, 4);
    // Write buffers carry a counter besides the handle and the bind point, so their entries are
    // longer than those of the read group above and need a loop of their own.
    for (int i = 0; i < resources.writeBufferCount; ++i)
    {
        queue.WriteValue(resources.writeBuffers[i], 8);
        queue.WriteValue(resources.writeBufferCounters[i], 8);
        queue.WriteValue(resources.writeBufferBindPoints[i], 4);
    }
}

bool GfxDeviceClient::SetDisplayTarget(int displayIndex)
{
    if (PassThrough())
        return m_RealDevice->SetDisplayTarget(displayIndex);
    if (!m_Serializing)
        return false;
    // The worker applies it; the answer of the real device does not come back.
    Command<kGfxCmdSetDisplayTarget>(int32_t(displayIndex));
    return true;
}
