// Command queues, command buffers, encoders, and the thread that executes committed command buffers.

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <thread>

#include "Platform/MetalShim/MetalShimObjects.h"

namespace
{
// uint64_t is unsigned long on some platforms and unsigned long long on others, while %llu takes
// the latter; 64-bit values go through this cast before they reach a format string.
const auto U = [](uint64_t v) { return (unsigned long long)v; };

// The layer's execution thread: committed command buffers execute there one at a time, in commit order
// unless a test hook holds some back, and run their completed handlers there.
class Executor
{
public:
    // The instance is built on the first call, which the language makes thread-safe, and destroyed
    // at program exit, where the destructor lets the remaining buffers run.
    static Executor& Get()
    {
        static Executor executor;
        return executor;
    }

    // Drains the queue instead of dropping it: held buffers are marked released, so Pick hands
    // them out, and Run returns once m_Stopping is set and the deque is empty. The flag and the
    // marks change under the lock because Run tests them in its wait condition; without it the
    // thread could miss the wake-up and the join would hang.
    ~Executor()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
            for (MetalCommandBufferObject* buffer : m_Pending)
                buffer->released = true;
        }
        m_Work.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // Takes over one reference of the buffer.
    void Commit(MetalCommandBufferObject* buffer, MetalShimDelay delay)
    {
        {
            // Index, status and delay are set under the lock, as the execution thread may take the
            // buffer the moment the lock is free. The index counts commits from 0, so it gives the
            // commit order even for a buffer that is held and runs later than its successors.
            std::lock_guard<std::mutex> lock(m_Mutex);
            buffer->commitIndex = m_NextCommitIndex++;
            buffer->status = MetalCommandBufferStatus::Committed;
            buffer->delay = delay;
            m_Pending.push_back(buffer);
            // The thread starts with the first commit. Testing joinable() under the lock keeps two
            // simultaneous first commits from starting two threads; the new thread then waits in
            // Run until this lock is released.
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
        }
        m_Work.notify_all();
    }

    // False (nothing waited for) when called on the execution thread itself, where the buffer could only
    // finish after the caller returns.
    bool WaitUntilFinished(MetalCommandBufferObject* buffer)
    {
        // The thread id is compared under the lock because Commit assigns m_Thread under it. On
        // the execution thread, a buffer that finished earlier still gives true; the one whose
        // handlers are running gives false.
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Thread.joinable() && std::this_thread::get_id() == m_Thread.get_id())
            return buffer->finished;
        m_Finished.wait(lock, [&] { return buffer->finished; });
        return true;
    }

    // The execution thread writes the status, so readers need the lock. Completed does not mean
    // that the handlers are done.
    MetalCommandBufferStatus Status(const MetalCommandBufferObject* buffer)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return buffer->status;
    }

    uint64_t CommitIndex(const MetalCommandBufferObject* buffer)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return buffer->commitIndex;
    }

    void SetDelay(std::function<MetalShimDelay(const MetalCommandBuffer&)> delay)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Delay = std::move(delay);
    }

    // Returns a copy, so that commit can call the hook without holding m_Mutex. A hook that asked
    // for HeldCount or a status would otherwise lock the same mutex twice.
    std::function<MetalShimDelay(const MetalCommandBuffer&)> Delay()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Delay;
    }

    // Marks the buffers pending at this moment; one committed later is held again if the hook says
    // so. The delay stays recorded, and the released mark overrides it in Pick, so the freed
    // buffers run in commit order.
    void ReleaseDelayed()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (MetalCommandBufferObject* buffer : m_Pending)
                buffer->released = true;
        }
        m_Work.notify_all();
    }

    // Counts the buffers held by their own delay. One that merely waits behind a HoldQueue buffer
    // is left out: with HoldQueue, None, None pending, the answer is 1 although nothing can run.
    size_t HeldCount()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return size_t(std::count_if(m_Pending.begin(), m_Pending.end(), [](const MetalCommandBufferObject* b) {
            return b->delay != MetalShimDelay::None && !b->released;
        }));
    }

private:
    Executor() = default;

    // The earliest buffer that may execute now; null when every pending one waits.
    std::deque<MetalCommandBufferObject*>::iterator Pick()
    {
        // Scans in commit order and needs m_Mutex held. An unreleased HoldQueue buffer ends the
        // scan, so nothing behind it runs; another delay holds back just its own buffer. If the
        // first of two pending buffers has such a delay and the second has None, the second is
        // picked and executes first.
        for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
        {
            MetalCommandBufferObject* buffer = *it;
            if (buffer->delay == MetalShimDelay::None || buffer->released)
                return it;
            if (buffer->delay == MetalShimDelay::HoldQueue)
                break;
        }
        return m_Pending.end();
    }

    // Body of the execution thread. One round takes a buffer under the lock, executes it and runs
    // its handlers without the lock, then wakes the waiters. Holding the lock across the handlers
    // would deadlock a handler that commits another buffer or asks for a status.
    void Run()
    {
        for (;;)
        {
            MetalCommandBufferObject* buffer = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Work.wait(lock, [&] { return Pick() != m_Pending.end() || (m_Stopping && m_Pending.empty()); });
                // The wait condition gives just a yes or no, so Pick is called again; the lock is
                // still held, so the answer has not changed. No buffer here means that the
                // executor is stopping and the deque is empty, and the thread ends.
                const auto it = Pick();
                if (it == m_Pending.end())
                    return;
                buffer = *it;
                m_Pending.erase(it);
                buffer->status = MetalCommandBufferStatus::Scheduled;
            }
            MetalExecuteCommandBuffer(*buffer);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Completed is set before the handlers run, so a handler that asks its buffer for
                // the status reads Completed. The finished flag follows after them, so a caller of
                // waitUntilCompleted wakes up when the handlers' effects are in place.
                buffer->status = MetalCommandBufferStatus::Completed;
            }
            RunHandlers(*buffer);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                buffer->finished = true;
            }
            m_Finished.notify_all();
            // Gives back the reference that commit took. It comes last because the buffer may be
            // destroyed here if no handle is left.
            buffer->Release();
        }
    }

    static void RunHandlers(MetalCommandBufferObject& buffer)
    {
        // The adopted handle gives back one reference when it goes out of scope. This Retain pays
        // for it, so the reference that Run holds is still there for its own Release.
        buffer.Retain();
        const MetalCommandBuffer handle = MetalAdoptHandle<MetalCommandBuffer>(&buffer);
        for (size_t i = 0; i < buffer.handlers.size(); ++i)
        {
            // An exception that left the thread's function would end the program through
            // std::terminate. The try sits inside the loop, so the handlers after a throwing one
            // still run.
            try
            {
                buffer.handlers[i](handle);
            }
            catch (const std::exception& exception)
            {
                buffer.AddError(MetalShimFormat("completed handler %zu threw: %s", i, exception.what()));
                MetalShimReportError(buffer.log.errors.back());
            }
            catch (...)
            {
                buffer.AddError(MetalShimFormat("completed handler %zu threw", i));
                MetalShimReportError(buffer.log.errors.back());
            }
        }
        // Done before Run sets finished, so objects that were held by the captures alone are gone
        // when waitUntilCompleted returns.
        buffer.handlers.clear(); // drops what the handlers captured, on this thread
    }

    // Guards the members below and the buffers' commitIndex, status, delay, released and finished
    // fields. The frame log is not under it: it belongs to the encoding side until commit and to
    // the execution thread after that.
    std::mutex m_Mutex;
    // Wakes the execution thread after a commit, a release or the stop request.
    std::condition_variable m_Work;
    // Shared by the waiters of all buffers, so each waiter checks its own buffer's finished flag
    // on waking.
    std::condition_variable m_Finished;
    // In commit order. An entry carries one reference, which Run gives back after the buffer has
    // finished.
    std::deque<MetalCommandBufferObject*> m_Pending;
    std::function<MetalShimDelay(const MetalCommandBuffer&)> m_Delay;
    uint64_t m_NextCommitIndex = 0;
    bool m_Stopping = false;
    std::thread m_Thread;
};

// Records a problem met while encoding: in the frame log until commit, on the engine log after it (the
// log then belongs to the execution thread).
void EncodeError(MetalCommandBufferObject& buffer, const std::string& text)
{
    if (buffer.committed)
        MetalShimReportError(text);
    else
        buffer.AddError(text);
}

// Size of the attached mip level, not of the whole texture, with the texture's sample count.
struct AttachmentSize
{
    uint64_t width, height, samples;
};

// Returns an empty string when the attachment can be used, otherwise the reason. The caller may
// rely on size only with an empty result. The texture must be set: it is used without a test, and
// CheckPass skips attachments that have none.
std::string CheckAttachment(const MetalRenderPassAttachmentDescriptor& a, const char* what, bool colour,
                            bool depth, AttachmentSize& size)
{
    const MetalTextureObject* texture = MetalObjectOf<MetalTextureObject>(a.texture);
    const MetalPixelFormatInfo& info = *texture->info;
    // Colour needs a renderable format with neither depth nor stencil. The other two need just
    // their own part, so a format with both passes as depth and as stencil attachment.
    if (colour ? (!info.renderable || info.depth || info.stencil) : depth ? !info.depth : !info.stencil)
        return MetalShimFormat("%s texture has pixel format %s, which does not fit the attachment", what, info.name);
    if (a.level >= texture->levels.size())
        return MetalShimFormat("%s level %llu of a texture with %llu levels", what, U(a.level), U(texture->levels.size()));
    const MetalTextureLevel& level = texture->levels[a.level];
    // The slice is compared with the texture's count, but the depth plane with the depth of this
    // level, which can be smaller than that of level 0.
    if (a.slice >= texture->slices || a.depthPlane >= level.depth)
        return MetalShimFormat("%s slice %llu, depth plane %llu is outside the texture", what, U(a.slice), U(a.depthPlane));
    size = {level.width, level.height, texture->descriptor.sampleCount};
    // A resolve averages the samples of a pixel into one, so it needs at least two samples in the
    // source, one in the target, equal pixel formats and levels of equal size. StoreAttachment
    // relies on this when it walks both planes with one byte offset.
    if (a.storeAction == MetalStoreAction::MultisampleResolve)
    {
        if (!colour)
            return MetalShimFormat("%s cannot store with MultisampleResolve", what);
        const MetalTextureObject* resolve = MetalObjectOf<MetalTextureObject>(a.resolveTexture);
        if (texture->descriptor.sampleCount < 2)
            return MetalShimFormat("%s resolves a texture of one sample", what);
        if (!resolve)
            return MetalShimFormat("%s resolves without a resolve texture", what);
        if (resolve->descriptor.pixelFormat != texture->descriptor.pixelFormat || resolve->descriptor.sampleCount != 1)
            return MetalShimFormat("%s resolve texture differs in pixel format or has several samples", what);
        if (a.resolveLevel >= resolve->levels.size() || a.resolveSlice >= resolve->slices)
            return MetalShimFormat("%s resolve level or slice is outside the resolve texture", what);
        const MetalTextureLevel& target = resolve->levels[a.resolveLevel];
        if (target.width != level.width || target.height != level.height || target.depth != 1)
            return MetalShimFormat("%s resolve texture is %llux%llu, the attachment %llux%llu", what, U(target.width),
                                   U(target.height), U(level.width), U(level.height));
    }
    return {};
}

// The first attachment in use sets passSize, and later ones must match it in width, height and
// samples: a 1024x768 colour attachment with 4 samples and a 1024x768 depth attachment with 1 are
// refused together. A pass with no attachment is an error too, as it would have no size.
std::string CheckPass(const MetalRenderPassDescriptor& d, AttachmentSize& passSize)
{
    bool any = false;
    const auto check = [&](const MetalRenderPassAttachmentDescriptor& a, const char* what, bool colour,
                           bool depth) -> std::string {
        if (!a.texture)
            return {};
        AttachmentSize size{};
        const std::string problem = CheckAttachment(a, what, colour, depth, size);
        if (!problem.empty())
            return problem;
        if (any && (size.width != passSize.width || size.height != passSize.height || size.samples != passSize.samples))
            return MetalShimFormat("%s is %llux%llu with %llu samples, other attachments %llux%llu with %llu", what,
                                   U(size.width), U(size.height), U(size.samples), U(passSize.width),
                                   U(passSize.height), U(passSize.samples));
        passSize = size;
        any = true;
        return {};
    };
    // Indexed by colour slot, so it needs a name for each of the kMetalMaxColorAttachments slots.
    static const char* const kColourNames[] = {"colour attachment 0", "colour attachment 1", "colour attachment 2",
                                               "colour attachment 3"};
    for (uint32_t i = 0; i < kMetalMaxColorAttachments; ++i)
    {
        const std::string problem = check(d.colorAttachments[i], kColourNames[i], true, false);
        if (!problem.empty())
            return problem;
    }
    std::string problem = check(d.depthAttachment, "depth attachment", false, true);
    if (problem.empty())
        problem = check(d.stencilAttachment, "stencil attachment", false, false);
    if (problem.empty() && !any)
        problem = "the pass has no attachment";
    return problem;
}

// Copies the fields that the three attachment kinds have in common. The caller adds the one clear
// value that fits the kind. An empty slot is recorded too, with used false, which the load and
// store steps test first.
MetalPassAttachmentRecord RecordAttachment(const MetalRenderPassAttachmentDescriptor& a)
{
    MetalPassAttachmentRecord record;
    record.used = bool(a.texture);
    record.texture = a.texture;
    record.level = a.level;
    record.slice = a.slice;
    record.depthPlane = a.depthPlane;
    record.loadAction = a.loadAction;
    record.storeAction = a.storeAction;
    record.resolveTexture = a.resolveTexture;
    record.resolveLevel = a.resolveLevel;
    record.resolveSlice = a.resolveSlice;
    return record;
}

// Gate for the calls that change state or add a draw. A null handle, such as the one returned for
// a refused pass, is ignored without a further error, so one bad descriptor does not bring an
// error for each call that follows.
MetalRenderCommandEncoderObject* OpenRenderEncoder(const MetalRenderCommandEncoder& handle, const char* message)
{
    MetalRenderCommandEncoderObject* encoder = MetalObjectOf<MetalRenderCommandEncoderObject>(handle);
    if (!encoder)
        return nullptr;
    if (encoder->ended)
    {
        MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(encoder->commandBuffer);
        EncodeError(*buffer, MetalShimFormat("pass %zu: %s after endEncoding", encoder->passIndex, message));
        return nullptr;
    }
    return encoder;
}

// Must pass before the state arrays are indexed. Slots count from 0, so of 4 slots index 3 is the
// last valid one. A refused call leaves the old binding in place.
bool CheckSlot(MetalRenderCommandEncoderObject& encoder, const char* message, uint64_t index, uint64_t slots)
{
    if (index < slots)
        return true;
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(encoder.commandBuffer);
    EncodeError(*buffer, MetalShimFormat("pass %zu: %s index %llu is beyond the %llu slots", encoder.passIndex, message,
                                         U(index), U(slots)));
    return false;
}

// The reference points into a vector that grows with new passes, so use it at once and do not keep
// it. The encoder holds an index instead of a pointer for the same reason.
MetalPassRecord& PassOf(MetalRenderCommandEncoderObject& encoder)
{
    return MetalObjectOf<MetalCommandBufferObject>(encoder.commandBuffer)->log.passes[encoder.passIndex];
}

// Gate for the blit calls, like OpenRenderEncoder. A non-null result also means that the buffer is
// not committed, since commit ends the open encoder; callers may therefore write to the log
// directly.
MetalBlitCommandEncoderObject* OpenBlitEncoder(const MetalBlitCommandEncoder& handle, const char* message)
{
    MetalBlitCommandEncoderObject* encoder = MetalObjectOf<MetalBlitCommandEncoderObject>(handle);
    if (!encoder)
        return nullptr;
    if (encoder->ended)
    {
        EncodeError(*MetalObjectOf<MetalCommandBufferObject>(encoder->commandBuffer),
                    std::string(message) + " after endEncoding");
        return nullptr;
    }
    return encoder;
}
} // namespace

// Queues.

MetalCommandBuffer MetalCommandQueue::commandBuffer()
{
    // A null queue gives a null buffer. The new buffer gets no link to its queue: commit hands
    // buffers to the one Executor, so commit order holds across queues as well.
    if (!m_Object)
        return {};
    MetalSharedDeviceObject().CountCreation(MetalObjectKind::CommandBuffer);
    return MetalAdoptHandle<MetalCommandBuffer>(new MetalCommandBufferObject());
}

void MetalCommandQueue::setLabel(const std::string& label)
{
    if (MetalCommandQueueObject* queue = MetalObjectOf<MetalCommandQueueObject>(*this))
        queue->label = label;
}

std::string MetalCommandQueue::label() const
{
    const MetalCommandQueueObject* queue = MetalObjectOf<MetalCommandQueueObject>(*this);
    return queue ? queue->label : std::string();
}

// Encoders.

void MetalEncoderObject::End()
{
    // Ending twice is allowed: after commit has closed an encoder, the caller's own endEncoding
    // does nothing. Clearing openEncoder lets the buffer open its next encoder.
    if (ended)
        return;
    ended = true;
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(commandBuffer);
    if (buffer && buffer->openEncoder == this)
        buffer->openEncoder = nullptr;
}

MetalEncoderObject::~MetalEncoderObject()
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(commandBuffer);
    // Dropping the last handle without endEncoding is recorded as an error, but the encoder is
    // still closed. openEncoder is a plain pointer and would otherwise point at a destroyed
    // object.
    if (!ended && buffer)
    {
        EncodeError(*buffer, "an encoder was released without endEncoding");
        End();
    }
}

// Command buffers.

MetalRenderCommandEncoder MetalCommandBuffer::renderCommandEncoderWithDescriptor(
    const MetalRenderPassDescriptor& descriptor)
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    if (!buffer)
        return {};
    // Tested before anything is written, because after commit the log belongs to the execution
    // thread and the error has to go to the engine log. A refused pass adds an error and nothing
    // else: no record is pushed until the checks have passed.
    if (buffer->committed)
    {
        MetalShimReportError("renderCommandEncoderWithDescriptor: the command buffer is already committed");
        return {};
    }
    if (buffer->openEncoder)
    {
        buffer->AddError("renderCommandEncoderWithDescriptor: another encoder is still open");
        return {};
    }
    AttachmentSize size{};
    const std::string problem = CheckPass(descriptor, size);
    if (!problem.empty())
    {
        buffer->AddError("renderCommandEncoderWithDescriptor: " + problem);
        return {};
    }
    MetalPassRecord pass;
    pass.order = buffer->NextOrder();
    for (uint32_t i = 0; i < kMetalMaxColorAttachments; ++i)
    {
        pass.colorAttachments[i] = RecordAttachment(descriptor.colorAttachments[i]);
        pass.colorAttachments[i].clearColor = descriptor.colorAttachments[i].clearColor;
    }
    pass.depthAttachment = RecordAttachment(descriptor.depthAttachment);
    pass.depthAttachment.clearDepth = descriptor.depthAttachment.clearDepth;
    pass.stencilAttachment = RecordAttachment(descriptor.stencilAttachment);
    pass.stencilAttachment.clearStencil = descriptor.stencilAttachment.clearStencil;
    pass.width = size.width;
    pass.height = size.height;
    pass.sampleCount = size.samples;
    // The index is taken before the record is pushed, so it is that of the new record: with two
    // passes logged, the command gets index 2. The command list keeps the order across kinds,
    // while the log keeps the records sorted by kind.
    buffer->commands.push_back({MetalCommandBufferObject::CommandKind::Pass, buffer->log.passes.size()});
    buffer->log.passes.push_back(std::move(pass));

    MetalRenderCommandEncoderObject* encoder = new MetalRenderCommandEncoderObject();
    encoder->commandBuffer = *this;
    encoder->passIndex = buffer->log.passes.size() - 1;
    // Viewport and scissor start out covering the whole target, so a draw fits the pass without a
    // call to either setter.
    encoder->state.viewport = {0.0, 0.0, double(size.width), double(size.height), 0.0, 1.0};
    encoder->state.scissor = {0, 0, size.width, size.height};
    buffer->openEncoder = encoder;
    MetalSharedDeviceObject().CountCreation(MetalObjectKind::RenderCommandEncoder);
    return MetalAdoptHandle<MetalRenderCommandEncoder>(encoder);
}

MetalBlitCommandEncoder MetalCommandBuffer::blitCommandEncoder()
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    if (!buffer)
        return {};
    if (buffer->committed)
    {
        MetalShimReportError("blitCommandEncoder: the command buffer is already committed");
        return {};
    }
    if (buffer->openEncoder)
    {
        buffer->AddError("blitCommandEncoder: another encoder is still open");
        return {};
    }
    // Opening a blit encoder adds no command, unlike a render encoder, whose pass is logged at
    // once. Each accepted copy or mipmap call adds its own, so an encoder without such calls has
    // nothing to execute.
    MetalBlitCommandEncoderObject* encoder = new MetalBlitCommandEncoderObject();
    encoder->commandBuffer = *this;
    buffer->openEncoder = encoder;
    MetalSharedDeviceObject().CountCreation(MetalObjectKind::BlitCommandEncoder);
    return MetalAdoptHandle<MetalBlitCommandEncoder>(encoder);
}

void MetalCommandBuffer::presentDrawable(const MetalDrawable& drawable)
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    if (!buffer)
        return;
    if (buffer->committed)
    {
        MetalShimReportError("presentDrawable: the command buffer is already committed");
        return;
    }
    if (!drawable)
    {
        buffer->AddError("presentDrawable: no drawable");
        return;
    }
    // Allowed while an encoder is open. The pass of an open render encoder was logged when it was
    // opened, so draws added to it after this call still execute before the present.
    MetalPresentRecord present;
    present.order = buffer->NextOrder();
    present.drawable = drawable;
    buffer->commands.push_back({MetalCommandBufferObject::CommandKind::Present, buffer->log.presents.size()});
    buffer->log.presents.push_back(std::move(present));
}

void MetalCommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    // An empty function is ignored here, since calling it later would throw
    // std::bad_function_call.
    if (!buffer || !handler)
        return;
    // The execution thread walks the handlers without a lock, so the list must not change after
    // commit.
    if (buffer->committed)
    {
        MetalShimReportError("addCompletedHandler: the command buffer is already committed");
        return;
    }
    buffer->handlers.push_back(std::move(handler));
}

void MetalCommandBuffer::commit()
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    if (!buffer)
        return;
    if (buffer->committed)
    {
        MetalShimReportError("commit: the command buffer is already committed");
        return;
    }
    // The encoder must be ended before the log changes hands. Its later calls then fail in
    // OpenRenderEncoder or OpenBlitEncoder instead of changing the log while it executes. The
    // error is added first, while the log still belongs to this thread.
    if (buffer->openEncoder)
    {
        buffer->AddError("commit: an encoder was still open; it was ended");
        buffer->openEncoder->End();
    }
    // The hook runs on the committing thread, once per commit, and sees the buffer with its
    // encoding complete. Without a hook nothing is delayed.
    const auto delay = Executor::Get().Delay();
    const MetalShimDelay chosen = delay ? delay(*this) : MetalShimDelay::None;
    // Set before the hand-over, since the buffer may execute and even finish before
    // Executor::Commit returns. The extra reference belongs to the executor, so the caller can
    // drop its handle right after commit.
    buffer->committed = true;
    buffer->Retain();
    Executor::Get().Commit(buffer, chosen);
}

void MetalCommandBuffer::waitUntilCompleted()
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    // A buffer that was not committed would not finish, so the call returns at once instead of
    // blocking. A held buffer does block the caller until it is released.
    if (!buffer || !buffer->committed)
        return;
    if (!Executor::Get().WaitUntilFinished(buffer))
        MetalShimReportError("waitUntilCompleted: called from a completed handler for a buffer that has not "
                             "finished; it would never return");
}

MetalCommandBufferStatus MetalCommandBuffer::status() const
{
    const MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    return buffer ? Executor::Get().Status(buffer) : MetalCommandBufferStatus::NotEnqueued;
}

void MetalCommandBuffer::setLabel(const std::string& label)
{
    MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    // A label set after commit is dropped without an error.
    if (buffer && !buffer->committed)
        buffer->label = label;
}

std::string MetalCommandBuffer::label() const
{
    const MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    return buffer ? buffer->label : std::string();
}

uint64_t MetalCommandBuffer::shimCommitIndex() const
{
    const MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    // All bits set stands for a null handle, as 0 is the index of the first commit.
    return buffer ? Executor::Get().CommitIndex(buffer) : ~uint64_t(0);
}

const MetalFrameLog& MetalCommandBuffer::shimFrameLog() const
{
    // Static because a reference is returned. For a real buffer the reference is to the live log,
    // which the execution thread changes after commit: read it before commit or once
    // waitUntilCompleted has returned, and not beyond the buffer's life.
    static const MetalFrameLog empty;
    const MetalCommandBufferObject* buffer = MetalObjectOf<MetalCommandBufferObject>(*this);
    return buffer ? buffer->log : empty;
}

// Render encoder.

void MetalRenderCommandEncoder::setRenderPipelineState(const MetalRenderPipelineState& state)
{
    // This and the setters below change the encoder's current state. A draw copies that state when
    // it is recorded, so a change affects later draws alone. The pipeline is not compared with the
    // pass here; a mismatch becomes an error when a draw executes.
    if (auto* encoder = OpenRenderEncoder(*this, "setRenderPipelineState"))
        encoder->state.pipeline = state;
}

void MetalRenderCommandEncoder::setDepthStencilState(const MetalDepthStencilState& state)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setDepthStencilState"))
        encoder->state.depthStencil = state;
}

void MetalRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setStencilReferenceValue"))
        encoder->state.stencilReference = value;
}

void MetalRenderCommandEncoder::setCullMode(MetalCullMode mode)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setCullMode"))
        encoder->state.cullMode = mode;
}

void MetalRenderCommandEncoder::setFrontFacingWinding(MetalWinding winding)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setFrontFacingWinding"))
        encoder->state.winding = winding;
}

void MetalRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setDepthBias"))
    {
        encoder->state.depthBias = depthBias;
        encoder->state.depthSlopeScale = slopeScale;
        encoder->state.depthBiasClamp = clamp;
    }
}

void MetalRenderCommandEncoder::setTriangleFillMode(MetalTriangleFillMode mode)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setTriangleFillMode"))
        encoder->state.fillMode = mode;
}

void MetalRenderCommandEncoder::setViewport(const MetalViewport& viewport)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setViewport"))
        encoder->state.viewport = viewport;
}

void MetalRenderCommandEncoder::setScissorRect(const MetalScissorRect& rect)
{
    // Stored unchecked; ExecuteDraw compares the rectangle with the pass size for each draw that
    // uses it.
    if (auto* encoder = OpenRenderEncoder(*this, "setScissorRect"))
        encoder->state.scissor = rect;
}

void MetalRenderCommandEncoder::setVertexBuffer(const MetalBuffer& buffer, uint64_t offset, uint64_t index)
{
    // A bad index records an error and binds nothing. A null buffer is accepted and empties the
    // slot, which becomes an error only if an executed draw reads from that slot.
    if (auto* encoder = OpenRenderEncoder(*this, "setVertexBuffer"))
        if (CheckSlot(*encoder, "setVertexBuffer", index, kMetalMaxBufferBindings))
            encoder->state.vertexBuffers[index] = {buffer, offset};
}

void MetalRenderCommandEncoder::setFragmentBuffer(const MetalBuffer& buffer, uint64_t offset, uint64_t index)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setFragmentBuffer"))
        if (CheckSlot(*encoder, "setFragmentBuffer", index, kMetalMaxBufferBindings))
            encoder->state.fragmentBuffers[index] = {buffer, offset};
}

void MetalRenderCommandEncoder::setVertexTexture(const MetalTexture& texture, uint64_t index)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setVertexTexture"))
        if (CheckSlot(*encoder, "setVertexTexture", index, kMetalMaxTextureBindings))
            encoder->state.vertexTextures[index] = texture;
}

void MetalRenderCommandEncoder::setFragmentTexture(const MetalTexture& texture, uint64_t index)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setFragmentTexture"))
        if (CheckSlot(*encoder, "setFragmentTexture", index, kMetalMaxTextureBindings))
            encoder->state.fragmentTextures[index] = texture;
}

void MetalRenderCommandEncoder::setVertexSamplerState(const MetalSamplerState& sampler, uint64_t index)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setVertexSamplerState"))
        if (CheckSlot(*encoder, "setVertexSamplerState", index, kMetalMaxSamplerBindings))
            encoder->state.vertexSamplers[index] = sampler;
}

void MetalRenderCommandEncoder::setFragmentSamplerState(const MetalSamplerState& sampler, uint64_t index)
{
    if (auto* encoder = OpenRenderEncoder(*this, "setFragmentSamplerState"))
        if (CheckSlot(*encoder, "setFragmentSamplerState", index, kMetalMaxSamplerBindings))
            encoder->state.fragmentSamplers[index] = sampler;
}

void MetalRenderCommandEncoder::drawPrimitives(MetalPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount,
                                               uint64_t instanceCount)
{
    auto* encoder = OpenRenderEncoder(*this, "drawPrimitives");
    if (!encoder)
        return;
    MetalDrawRecord draw;
    draw.primitiveType = type;
    draw.vertexStart = vertexStart;
    draw.vertexCount = vertexCount;
    draw.instanceCount = instanceCount;
    // Copies the bindings as they stand now, but not the bytes in the bound buffers: those are
    // read when the draw executes.
    draw.state = encoder->state;
    PassOf(*encoder).draws.push_back(std::move(draw));
}

void MetalRenderCommandEncoder::drawIndexedPrimitives(MetalPrimitiveType type, uint64_t indexCount,
                                                      MetalIndexType indexType, const MetalBuffer& indexBuffer,
                                                      uint64_t indexBufferOffset)
{
    auto* encoder = OpenRenderEncoder(*this, "drawIndexedPrimitives");
    if (!encoder)
        return;
    MetalDrawRecord draw;
    // Selects the index checks in ExecuteDraw, which finds the vertex range from the indices.
    // There is no instance count parameter, so the record keeps its default.
    draw.indexed = true;
    draw.primitiveType = type;
    draw.indexCount = indexCount;
    draw.indexType = indexType;
    draw.indexBuffer = indexBuffer;
    draw.indexBufferOffset = indexBufferOffset;
    draw.state = encoder->state;
    PassOf(*encoder).draws.push_back(std::move(draw));
}

void MetalRenderCommandEncoder::endEncoding()
{
    // Does not go through OpenRenderEncoder, which would report a second call as an error; End
    // accepts it.
    if (auto* encoder = MetalObjectOf<MetalRenderCommandEncoderObject>(*this))
        encoder->End();
}

void MetalRenderCommandEncoder::setLabel(const std::string& label)
{
    if (auto* encoder = MetalObjectOf<MetalRenderCommandEncoderObject>(*this))
        encoder->label = label;
}

// Blit encoder.

namespace
{
// Checks one side of a copy and returns an empty string or the reason. Level and slice come first
// because the level is looked up with them afterwards.
std::string CheckCopySide(const MetalTextureObject& texture, const char* side, uint64_t slice, uint64_t levelIndex,
                          const MetalOrigin& origin, const MetalSize& size)
{
    if (levelIndex >= texture.levels.size() || slice >= texture.slices)
        return MetalShimFormat("%s level %llu, slice %llu is outside the texture", side, U(levelIndex), U(slice));
    const MetalTextureLevel& level = texture.levels[levelIndex];
    // Written as size > extent - origin, after the origin is known to be within the extent,
    // because origin + size could wrap around in 64 bits. On a level 8 wide, x 6 with width 4
    // fails, as 4 > 2, while x 8 with width 0 passes.
    if (origin.x > level.width || size.width > level.width - origin.x || origin.y > level.height ||
        size.height > level.height - origin.y || origin.z > level.depth || size.depth > level.depth - origin.z)
        return MetalShimFormat("%s region (%llu, %llu, %llu) %llux%llux%llu is outside level %llu (%llux%llux%llu)", side,
                               U(origin.x), U(origin.y), U(origin.z), U(size.width), U(size.height), U(size.depth),
                               U(levelIndex), U(level.width), U(level.height), U(level.depth));
    const MetalPixelFormatInfo& info = *texture.info;
    if (info.compressed)
    {
        // Origins must lie on block edges, and a size may end inside a block just where the region
        // reaches the edge of the level. With blocks 4 wide on a level 10 wide, x 8 with width 2
        // passes, as 8 + 2 = 10, while x 4 with width 2 fails. A format with minBlocksWide above 1
        // is refused whatever the region.
        const bool x = origin.x % info.blockWidth == 0 &&
                       (size.width % info.blockWidth == 0 || origin.x + size.width == level.width);
        const bool y = origin.y % info.blockHeight == 0 &&
                       (size.height % info.blockHeight == 0 || origin.y + size.height == level.height);
        if (!x || !y || info.minBlocksWide > 1)
            return MetalShimFormat("%s region is not made of whole blocks of %s", side, info.name);
    }
    return {};
}
} // namespace

void MetalBlitCommandEncoder::copyFromTexture(const MetalTexture& source, uint64_t sourceSlice, uint64_t sourceLevel,
                                              const MetalOrigin& sourceOrigin, const MetalSize& sourceSize,
                                              const MetalTexture& destination, uint64_t destinationSlice,
                                              uint64_t destinationLevel, const MetalOrigin& destinationOrigin)
{
    auto* encoder = OpenBlitEncoder(*this, "copyFromTexture");
    if (!encoder)
        return;
    MetalCommandBufferObject& buffer = *MetalObjectOf<MetalCommandBufferObject>(encoder->commandBuffer);
    const MetalTextureObject* from = MetalObjectOf<MetalTextureObject>(source);
    const MetalTextureObject* to = MetalObjectOf<MetalTextureObject>(destination);
    std::string problem;
    // Later checks rely on earlier ones: formats and sample counts are read when both textures are
    // there, and the regions are checked when those agree. The first problem is the one reported,
    // and the copy is then not logged.
    if (!from || !to)
        problem = "a texture is missing";
    else if (from->descriptor.pixelFormat != to->descriptor.pixelFormat)
        problem = MetalShimFormat("pixel formats %s and %s differ", from->info->name, to->info->name);
    else if (from->descriptor.sampleCount != 1 || to->descriptor.sampleCount != 1)
        problem = "multisample textures are not copied";
    if (problem.empty())
        problem = CheckCopySide(*from, "source", sourceSlice, sourceLevel, sourceOrigin, sourceSize);
    // Uses the source's size, as a copy does not scale.
    if (problem.empty())
        problem = CheckCopySide(*to, "destination", destinationSlice, destinationLevel, destinationOrigin, sourceSize);
    if (!problem.empty())
    {
        buffer.AddError("copyFromTexture: " + problem);
        return;
    }
    MetalBlitRecord blit;
    blit.order = buffer.NextOrder();
    blit.kind = MetalBlitRecord::Kind::CopyTexture;
    blit.source = source;
    blit.sourceSlice = sourceSlice;
    blit.sourceLevel = sourceLevel;
    blit.sourceOrigin = sourceOrigin;
    blit.sourceSize = sourceSize;
    blit.destination = destination;
    blit.destinationSlice = destinationSlice;
    blit.destinationLevel = destinationLevel;
    blit.destinationOrigin = destinationOrigin;
    buffer.commands.push_back({MetalCommandBufferObject::CommandKind::Blit, buffer.log.blits.size()});
    buffer.log.blits.push_back(std::move(blit));
}

void MetalBlitCommandEncoder::generateMipmapsForTexture(const MetalTexture& texture)
{
    auto* encoder = OpenBlitEncoder(*this, "generateMipmapsForTexture");
    if (!encoder)
        return;
    MetalCommandBufferObject& buffer = *MetalObjectOf<MetalCommandBufferObject>(encoder->commandBuffer);
    const MetalTextureObject* object = MetalObjectOf<MetalTextureObject>(texture);
    if (!object)
    {
        buffer.AddError("generateMipmapsForTexture: no texture");
        return;
    }
    // Tested here so that GenerateMipmaps can average without checks of its own. A texture with a
    // single level is accepted, and its command then changes nothing.
    if (object->descriptor.sampleCount != 1 || !MetalCanAveragePixels(object->descriptor.pixelFormat))
    {
        buffer.AddError(MetalShimFormat("generateMipmapsForTexture: %s textures%s have no generated mip maps",
                                        object->info->name, object->descriptor.sampleCount != 1 ? " with samples" : ""));
        return;
    }
    MetalBlitRecord blit;
    blit.order = buffer.NextOrder();
    blit.kind = MetalBlitRecord::Kind::GenerateMipmaps;
    blit.source = texture;
    buffer.commands.push_back({MetalCommandBufferObject::CommandKind::Blit, buffer.log.blits.size()});
    buffer.log.blits.push_back(std::move(blit));
}

void MetalBlitCommandEncoder::endEncoding()
{
    if (auto* encoder = MetalObjectOf<MetalBlitCommandEncoderObject>(*this))
        encoder->End();
}

// Test hooks.

void MetalShimTesting::SetCompletionDelay(std::function<MetalShimDelay(const MetalCommandBuffer&)> delay)
{
    Executor::Get().SetDelay(std::move(delay));
}

void MetalShimTesting::ReleaseDelayed()
{
    Executor::Get().ReleaseDelayed();
}

size_t MetalShimTesting::HeldCount()
{
    return Executor::Get().HeldCount();
}

// Execution.

namespace
{
// Every sample of one attachment plane gets the same pixel.
void FillAttachment(const MetalPassAttachmentRecord& a, const uint8_t* pixel, bool poison)
{
    MetalTextureObject& texture = *MetalObjectOf<MetalTextureObject>(a.texture);
    const uint32_t pixelBytes = texture.info->bytesPerBlock;
    const MetalTextureLevel& level = texture.levels[a.level];
    // Fills the whole level plane, whatever the draws' scissor or viewport. With poison set, pixel
    // is not read and may be null; otherwise it must hold pixelBytes bytes.
    for (uint64_t sample = 0; sample < texture.descriptor.sampleCount; ++sample)
    {
        uint8_t* plane = texture.Plane(a.level, a.slice, a.depthPlane, sample);
        if (poison)
            std::memset(plane, kMetalPoisonByte, level.imageBytes);
        else
            for (uint64_t at = 0; at + pixelBytes <= level.imageBytes; at += pixelBytes)
                std::memcpy(plane + at, pixel, pixelBytes);
    }
}

void LoadAttachment(const MetalPassAttachmentRecord& a)
{
    // Load keeps what earlier commands left in the texture, so there is nothing to do. Clear
    // writes the clear value, and another action leaves poison, so that reading contents the pass
    // did not define shows up.
    if (!a.used || a.loadAction == MetalLoadAction::Load)
        return;
    // Room for one encoded pixel. FillAttachment copies bytesPerBlock bytes out of it, so a format
    // used for an attachment must not need more than 16.
    uint8_t pixel[16] = {};
    if (a.loadAction == MetalLoadAction::Clear)
    {
        const MetalPixelFormat format = a.texture.pixelFormat();
        MetalEncodeClearValue(format, a.clearColor, a.clearDepth, a.clearStencil, pixel);
        FillAttachment(a, pixel, false);
    }
    else
        FillAttachment(a, pixel, true);
}

void StoreAttachment(const MetalPassAttachmentRecord& a)
{
    if (!a.used || a.storeAction == MetalStoreAction::Store)
        return;
    // Must come before the poisoning at the end, which overwrites the samples that are averaged
    // here.
    if (a.storeAction == MetalStoreAction::MultisampleResolve)
    {
        MetalTextureObject& from = *MetalObjectOf<MetalTextureObject>(a.texture);
        MetalTextureObject& to = *MetalObjectOf<MetalTextureObject>(a.resolveTexture);
        const MetalTextureLevel& level = from.levels[a.level];
        const uint32_t pixelBytes = from.info->bytesPerBlock;
        const uint64_t samples = from.descriptor.sampleCount;
        // planes holds the start of each sample's plane, and pixels the address of one pixel in
        // each of them. With 4 samples and 4-byte pixels, the third pixel is read at byte 8 of the
        // 4 planes and its average is written at byte 8 of the target.
        std::vector<const uint8_t*> planes(samples);
        for (uint64_t s = 0; s < samples; ++s)
            planes[s] = from.Plane(a.level, a.slice, a.depthPlane, s);
        uint8_t* target = to.Plane(a.resolveLevel, a.resolveSlice, 0, 0);
        std::vector<const uint8_t*> pixels(samples);
        for (uint64_t at = 0; at + pixelBytes <= level.imageBytes; at += pixelBytes)
        {
            for (uint64_t s = 0; s < samples; ++s)
                pixels[s] = planes[s] + at;
            MetalAveragePixels(from.descriptor.pixelFormat, pixels.data(), samples, target + at);
        }
    }
    // Neither DontCare nor MultisampleResolve keeps the attachment's own contents.
    FillAttachment(a, nullptr, true);
}

// One byte range that covers the reads of a buffer slot, with the end exclusive. Gaps are
// included: adding 0..12 and then 40..48 gives 0..48. The used flag tells an untouched slot from a
// range that starts at 0.
struct ReadRange
{
    bool used = false;
    uint64_t start = 0, end = 0;

    void Add(uint64_t from, uint64_t to)
    {
        start = used ? std::min(start, from) : from;
        end = used ? std::max(end, to) : to;
        used = true;
    }
};

// Nothing is rasterised: the draw is checked against its pass and bindings, and the index and
// buffer bytes it would read are copied into the record. An error does not stop the remaining
// checks, so one draw can yield several. executed is set in each case, valid only when no check
// has failed.
void ExecuteDraw(const MetalPassRecord& pass, size_t passIndex, size_t drawIndex, MetalDrawRecord& draw,
                 std::vector<std::string>& errors)
{
    draw.executed = true;
    bool ok = true;
    const auto fail = [&](const std::string& text) {
        errors.push_back(MetalShimFormat("pass %zu draw %zu: ", passIndex, drawIndex) + text);
        ok = false;
    };
    const MetalRenderPipelineStateObject* pipeline = MetalObjectOf<MetalRenderPipelineStateObject>(draw.state.pipeline);
    // The checks below need the pipeline's descriptor, so this is the one error that ends the
    // function early.
    if (!pipeline)
    {
        fail("no render pipeline state is set");
        return;
    }
    const MetalRenderPipelineDescriptor& pd = pipeline->descriptor;
    for (uint32_t i = 0; i < kMetalMaxColorAttachments; ++i)
    {
        // An unused slot counts as Invalid, and the pipeline must agree on that too: one with a
        // format for slot 1 fails in a pass that uses slot 0 alone.
        const MetalPixelFormat expected =
            pass.colorAttachments[i].used ? pass.colorAttachments[i].texture.pixelFormat() : MetalPixelFormat::Invalid;
        if (pd.colorAttachments[i].pixelFormat != expected)
            fail(MetalShimFormat("the pipeline's colour attachment %u format %u differs from the pass's %u", i,
                                 unsigned(pd.colorAttachments[i].pixelFormat), unsigned(expected)));
    }
    const MetalPixelFormat depth = pass.depthAttachment.used ? pass.depthAttachment.texture.pixelFormat()
                                                             : MetalPixelFormat::Invalid;
    const MetalPixelFormat stencil = pass.stencilAttachment.used ? pass.stencilAttachment.texture.pixelFormat()
                                                                 : MetalPixelFormat::Invalid;
    if (pd.depthAttachmentPixelFormat != depth || pd.stencilAttachmentPixelFormat != stencil)
        fail(MetalShimFormat("the pipeline's depth/stencil formats %u/%u differ from the pass's %u/%u",
                             unsigned(pd.depthAttachmentPixelFormat), unsigned(pd.stencilAttachmentPixelFormat),
                             unsigned(depth), unsigned(stencil)));
    if (pd.sampleCount != pass.sampleCount)
        fail(MetalShimFormat("the pipeline's sample count %llu differs from the pass's %llu", U(pd.sampleCount),
                             U(pass.sampleCount)));
    const MetalScissorRect& scissor = draw.state.scissor;
    // Subtracts rather than adds, so that large values cannot wrap around. In a pass 100 wide, x
    // 60 with width 40 fits, as 40 > 40 is false; width 41 fails.
    if (scissor.x > pass.width || scissor.width > pass.width - scissor.x || scissor.y > pass.height ||
        scissor.height > pass.height - scissor.y)
        fail(MetalShimFormat("scissor (%llu, %llu) %llux%llu leaves the %llux%llu target", U(scissor.x), U(scissor.y),
                             U(scissor.width), U(scissor.height), U(pass.width), U(pass.height)));

    // Vertices the draw fetches.
    bool anyVertex = false;
    uint64_t minVertex = 0, maxVertex = 0;
    if (draw.indexed)
    {
        const uint64_t indexSize = draw.indexType == MetalIndexType::UInt16 ? 2 : 4;
        const uint64_t length = draw.indexBuffer.length();
        // The product can wrap for a huge count, so indexCount > length is tested before bytes is
        // used; an index takes at least two bytes, so such a count cannot fit. With 6 indices of
        // 16 bits at offset 4, bytes is 12, and a 16-byte buffer is just large enough.
        const uint64_t bytes = draw.indexCount * indexSize;
        if (!draw.indexBuffer)
            fail("no index buffer");
        else if (draw.indexBufferOffset % indexSize != 0)
            fail(MetalShimFormat("index buffer offset %llu is not a multiple of %llu", U(draw.indexBufferOffset),
                                 U(indexSize)));
        else if (draw.indexCount > length || draw.indexBufferOffset > length || bytes > length - draw.indexBufferOffset)
            fail(MetalShimFormat("the indices read bytes %llu..%llu of a %llu-byte index buffer",
                                 U(draw.indexBufferOffset), U(draw.indexBufferOffset + bytes), U(length)));
        else
        {
            const uint8_t* indices = static_cast<const uint8_t*>(draw.indexBuffer.contents()) + draw.indexBufferOffset;
            // Read when the draw executes, so what was written to the buffer after encoding
            // counts. The copy keeps the indices in the log even if the buffer is overwritten
            // later.
            draw.indexBytes.assign(indices, indices + bytes);
            for (uint64_t i = 0; i < draw.indexCount; ++i)
            {
                uint32_t index;
                if (indexSize == 2)
                {
                    uint16_t small;
                    std::memcpy(&small, indices + 2 * i, 2);
                    index = small;
                }
                else
                    std::memcpy(&index, indices + 4 * i, 4);
                // Keeps the smallest and largest index: 7, 3, 9 give 3..9, and the vertices
                // between them count as fetched even if no index names them. With a count of 0
                // anyVertex stays false and no attribute is checked.
                minVertex = anyVertex ? std::min<uint64_t>(minVertex, index) : index;
                maxVertex = anyVertex ? std::max<uint64_t>(maxVertex, index) : index;
                anyVertex = true;
            }
        }
    }
    else if (draw.vertexCount > 0)
    {
        // The range is inclusive, hence the - 1: start 10 with 6 vertices gives 10..15.
        anyVertex = true;
        minVertex = draw.vertexStart;
        maxVertex = draw.vertexStart + draw.vertexCount - 1;
    }

    std::array<ReadRange, kMetalMaxBufferBindings> vertexReads, fragmentReads;
    // Attributes are fetched when at least one vertex of one instance is drawn. The buffer
    // arguments of the functions further down are required even for an empty draw.
    if (pd.vertexDescriptor && anyVertex && draw.instanceCount > 0)
    {
        for (const MetalVertexAttributeDescriptor& attribute : pd.vertexDescriptor->attributes)
        {
            if (attribute.format == MetalVertexFormat::Invalid)
                continue;
            const MetalVertexBufferLayoutDescriptor& layout = pd.vertexDescriptor->layouts[attribute.bufferIndex];
            const uint64_t size = MetalVertexFormatSize(attribute.format);
            // First and last element read, by step function. Per vertex it is the range found
            // above. Per instance, 5 instances at step rate 2 read elements 0..2, as (5 - 1) / 2 =
            // 2, and a rate of 0 counts as 1. For another step function both stay 0, so one
            // element is read.
            uint64_t first = 0, last = 0;
            if (layout.stepFunction == MetalVertexStepFunction::PerVertex)
            {
                first = minVertex;
                last = maxVertex;
            }
            else if (layout.stepFunction == MetalVertexStepFunction::PerInstance)
                last = (draw.instanceCount - 1) / std::max<uint64_t>(layout.stepRate, 1);
            // Runs from the attribute's start in the first element to its end in the last. An
            // attribute of 8 bytes at offset 12, with stride 20 and vertices 0..2, reads bytes 12
            // to 12 + 40 + 8 = 60. Attributes in the same buffer merge into one range.
            vertexReads[attribute.bufferIndex].Add(attribute.offset + first * layout.stride,
                                                   attribute.offset + last * layout.stride + size);
        }
    }
    // A buffer argument is taken as read in full, from the bound offset on. One with size 0 asks
    // nothing of its slot. If attributes read from the same slot, the two ranges are merged.
    for (const auto& argument : pd.vertexFunction.shimBufferArguments())
        if (argument.size > 0 && argument.index < kMetalMaxBufferBindings)
            vertexReads[argument.index].Add(0, argument.size);
    for (const auto& argument : pd.fragmentFunction.shimBufferArguments())
        if (argument.size > 0 && argument.index < kMetalMaxBufferBindings)
            fragmentReads[argument.index].Add(0, argument.size);

    // Used once per stage: tests that each slot with a range has a buffer that is long enough,
    // then copies the bytes. A slot that fails is left out of the draw's reads, and the slots
    // after it are still handled.
    const auto capture = [&](MetalFunctionType stage, const std::array<ReadRange, kMetalMaxBufferBindings>& reads,
                             const std::array<MetalBufferBinding, kMetalMaxBufferBindings>& bindings) {
        const char* stageName = stage == MetalFunctionType::Vertex ? "vertex" : "fragment";
        for (uint32_t index = 0; index < kMetalMaxBufferBindings; ++index)
        {
            const ReadRange& range = reads[index];
            if (!range.used)
                continue;
            const MetalBufferBinding& binding = bindings[index];
            if (!binding.buffer)
            {
                fail(MetalShimFormat("%s buffer %u is not bound", stageName, index));
                continue;
            }
            const uint64_t length = binding.buffer.length();
            const uint64_t start = binding.offset + range.start, end = binding.offset + range.end;
            // The range is relative to the bound offset. With offset 256 in a 300-byte buffer 44
            // bytes remain, so a range that ends at 64 fails. The copy below uses start and end
            // after this test has passed.
            if (binding.offset > length || range.end > length - binding.offset)
            {
                fail(MetalShimFormat("%s buffer %u reads bytes %llu..%llu of a %llu-byte buffer", stageName, index,
                                     U(start), U(end), U(length)));
                continue;
            }
            MetalBufferRead read;
            read.stage = stage;
            read.index = index;
            // Counted from the start of the buffer, not from the binding: offset 256 with a range
            // that starts at 12 is recorded as 268.
            read.offset = start;
            const uint8_t* contents = static_cast<const uint8_t*>(binding.buffer.contents());
            read.bytes.assign(contents + start, contents + end);
            draw.reads.push_back(std::move(read));
        }
    };
    capture(MetalFunctionType::Vertex, vertexReads, draw.state.vertexBuffers);
    capture(MetalFunctionType::Fragment, fragmentReads, draw.state.fragmentBuffers);
    draw.valid = ok;
}

void ExecutePass(MetalPassRecord& pass, size_t passIndex, std::vector<std::string>& errors)
{
    // Loads come first, then draws, then stores, so that a clear cannot wipe a result and a
    // discard happens at the end. The draws write no pixels: a stored attachment ends up with its
    // loaded or cleared contents.
    for (const MetalPassAttachmentRecord& a : pass.colorAttachments)
        LoadAttachment(a);
    LoadAttachment(pass.depthAttachment);
    LoadAttachment(pass.stencilAttachment);
    for (size_t i = 0; i < pass.draws.size(); ++i)
        ExecuteDraw(pass, passIndex, i, pass.draws[i], errors);
    for (const MetalPassAttachmentRecord& a : pass.colorAttachments)
        StoreAttachment(a);
    StoreAttachment(pass.depthAttachment);
    StoreAttachment(pass.stencilAttachment);
}

void CopyTexture(const MetalBlitRecord& blit)
{
    MetalTextureObject& from = *MetalObjectOf<MetalTextureObject>(blit.source);
    MetalTextureObject& to = *MetalObjectOf<MetalTextureObject>(blit.destination);
    const MetalPixelFormatInfo& info = *from.info;
    const MetalTextureLevel& source = from.levels[blit.sourceLevel];
    const MetalTextureLevel& target = to.levels[blit.destinationLevel];
    // Rounds up to whole blocks: 10 pixels in blocks 4 wide take (10 + 3) / 4 = 3 blocks. With a
    // block width of 1 the count is the width itself.
    const uint64_t blocksWide = (blit.sourceSize.width + info.blockWidth - 1) / info.blockWidth;
    const uint64_t blocksHigh = (blit.sourceSize.height + info.blockHeight - 1) / info.blockHeight;
    for (uint64_t z = 0; z < blit.sourceSize.depth; ++z)
    {
        const uint8_t* sourcePlane = from.Plane(blit.sourceLevel, blit.sourceSlice, blit.sourceOrigin.z + z, 0);
        uint8_t* targetPlane = to.Plane(blit.destinationLevel, blit.destinationSlice, blit.destinationOrigin.z + z, 0);
        for (uint64_t row = 0; row < blocksHigh; ++row)
        {
            // Positions are counted in blocks: y 8 with blocks 4 high starts at block row 2. The
            // divisions leave no remainder because CheckCopySide admits compressed origins on
            // block edges alone. Each side uses its own rowBytes, as the two levels may differ in
            // width.
            const uint8_t* in = sourcePlane + (blit.sourceOrigin.y / info.blockHeight + row) * source.rowBytes +
                                blit.sourceOrigin.x / info.blockWidth * info.bytesPerBlock;
            uint8_t* out = targetPlane + (blit.destinationOrigin.y / info.blockHeight + row) * target.rowBytes +
                           blit.destinationOrigin.x / info.blockWidth * info.bytesPerBlock;
            // Source and destination may be the same texture with overlapping rows, for which
            // memcpy would be undefined.
            std::memmove(out, in, blocksWide * info.bytesPerBlock);
        }
    }
}

void GenerateMipmaps(const MetalBlitRecord& blit)
{
    MetalTextureObject& texture = *MetalObjectOf<MetalTextureObject>(blit.source);
    const MetalPixelFormat format = texture.descriptor.pixelFormat;
    const uint32_t pixelBytes = texture.info->bytesPerBlock;
    // Goes from large levels to small ones, because a level is averaged from the one above it,
    // which must be finished by then. Level 0 is the source and stays as it is.
    for (uint64_t levelIndex = 1; levelIndex < texture.levels.size(); ++levelIndex)
    {
        const MetalTextureLevel& above = texture.levels[levelIndex - 1];
        const MetalTextureLevel& level = texture.levels[levelIndex];
        for (uint64_t slice = 0; slice < texture.slices; ++slice)
            for (uint64_t z = 0; z < level.depth; ++z)
                for (uint64_t y = 0; y < level.height; ++y)
                    for (uint64_t x = 0; x < level.width; ++x)
                    {
                        // Room for the largest case, 2 x 2 x 2 pixels of the level above.
                        const uint8_t* pixels[8];
                        size_t count = 0;
                        // The second coordinate is clamped to the last one of the level above.
                        // Where that makes both equal, as for an extent of 1, the loops visit the
                        // axis once, so no pixel is passed twice. From 4x1 to 2x1, the pixel at x
                        // 1 averages columns 2 and 3 of the single row, and count is 2.
                        const uint64_t zs[2] = {2 * z, std::min(2 * z + 1, above.depth - 1)};
                        const uint64_t ys[2] = {2 * y, std::min(2 * y + 1, above.height - 1)};
                        const uint64_t xs[2] = {2 * x, std::min(2 * x + 1, above.width - 1)};
                        for (int k = 0; k < (zs[1] != zs[0] ? 2 : 1); ++k)
                            for (int j = 0; j < (ys[1] != ys[0] ? 2 : 1); ++j)
                                for (int i = 0; i < (xs[1] != xs[0] ? 2 : 1); ++i)
                                    pixels[count++] = texture.Plane(levelIndex - 1, slice, zs[k], 0) +
                                                      ys[j] * above.rowBytes + xs[i] * pixelBytes;
                        uint8_t* out = texture.Plane(levelIndex, slice, z, 0) + y * level.rowBytes + x * pixelBytes;
                        MetalAveragePixels(format, pixels, count, out);
                    }
    }
}
} // namespace

void MetalExecuteCommandBuffer(MetalCommandBufferObject& buffer)
{
    // Replays the commands in the order they were encoded: pass, blit, pass is stored as Pass 0,
    // Blit 0, Pass 1. Run calls this without holding its lock, as encoders no longer write to the
    // log after commit. Errors found in draws are added to the log and do not stop the commands
    // that follow.
    for (const MetalCommandBufferObject::Command& command : buffer.commands)
    {
        switch (command.kind)
        {
        case MetalCommandBufferObject::CommandKind::Pass:
            ExecutePass(buffer.log.passes[command.index], command.index, buffer.log.errors);
            break;
        case MetalCommandBufferObject::CommandKind::Blit:
        {
            const MetalBlitRecord& blit = buffer.log.blits[command.index];
            if (blit.kind == MetalBlitRecord::Kind::CopyTexture)
                CopyTexture(blit);
            else
                GenerateMipmaps(blit);
            break;
        }
        case MetalCommandBufferObject::CommandKind::Present:
            // Release order makes the texture writes of the earlier commands visible to a thread
            // that reads the new count with acquire order.
            MetalObjectOf<MetalDrawableObject>(buffer.log.presents[command.index].drawable)
                ->presents.fetch_add(1, std::memory_order_release);
            break;
        }
    }
}

const MetalBufferRead* MetalDrawRecord::read(MetalFunctionType stage, uint32_t index) const
{
    // ExecuteDraw adds at most one read per stage and slot, so the first match is the only one.
    // Null means that the draw reads nothing there, has not executed yet, or failed the check for
    // that slot. The pointer leads into reads and holds while that vector is unchanged.
    for (const MetalBufferRead& r : reads)
        if (r.stage == stage && r.index == index)
            return &r;
    return nullptr;
}
