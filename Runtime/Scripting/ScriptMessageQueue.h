#pragma once

// Messages from native code outside the engine core (plug-ins, the rating prompt) to game scripts by name:
// KavraSendMessage queues "call method M on the game object named O with text T" from any thread; the
// player loop delivers the queue on the main thread once per frame (MessageQueue::DeliverAll), finding the
// object as Transform::FindRootByPath does and calling the method on its script behaviours.
//
// The queue holds at most kMaxQueuedMessages; further messages are dropped, with one warning, until a
// delivery pass empties it. Delivery takes the queued messages out under the lock and calls the scripts
// without it, so senders on other threads never wait for scripts; messages sent while a pass runs (also by
// the methods it calls) are delivered by the same pass, after those already taken.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"

// An owned text: length, then a buffer of length + 1 bytes ending in NUL; no buffer for the empty text.
class MessageString
{
public:
    MessageString() = default;
    // length -1: measured with strlen. A null text is the empty text.
    explicit MessageString(const char* text, int length = -1);
    MessageString(const MessageString& other);
    MessageString(MessageString&& other) noexcept;
    MessageString& operator=(const MessageString& other);
    MessageString& operator=(MessageString&& other) noexcept;
    ~MessageString();

    uint32_t GetLength() const { return m_Length; }
    // Never null.
    const char* GetText() const { return m_Buffer != nullptr ? m_Buffer : ""; }
    bool HasBuffer() const { return m_Buffer != nullptr; }

private:
    void Assign(const char* text, size_t length);
    void Release();

    uint32_t m_Length = 0;
    char* m_Buffer = nullptr;
};

// The value handed to the script method. Copies are deep; destruction is recursive.
struct MessageArgument
{
    enum Kind : int32_t
    {
        kNone = 0,
        kNoValue = 1,
        kInt = 2,
        kFloat = 3,
        kText = 4,
        kArray = 5
    };

    MessageArgument() = default;
    MessageArgument(const MessageArgument& other);
    MessageArgument(MessageArgument&& other) noexcept;
    MessageArgument& operator=(const MessageArgument& other);
    MessageArgument& operator=(MessageArgument&& other) noexcept;
    ~MessageArgument();

    static MessageArgument FromInt(int32_t value);
    static MessageArgument FromFloat(float value);
    static MessageArgument FromText(const char* text, int length = -1);
    // Copies count elements.
    static MessageArgument FromArray(const MessageArgument* elements, uint32_t count);

    int32_t kind = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    MessageString text;
    uint32_t elementCount = 0;
    MessageArgument* elements = nullptr;

private:
    void CopyElements(const MessageArgument* from, uint32_t count);
    void ReleaseElements();
};

struct QueuedMessage
{
    MessageString objectName;
    MessageString methodName;
    MessageArgument argument;
};

class MessageQueue
{
public:
    static constexpr size_t kMaxQueuedMessages = 10000;

    // Appends copies of count messages in order, under the lock; messages beyond the limit are dropped
    // with the warning "KavraSendMessage: more than 10000 messages are waiting; messages are dropped until
    // the queue is delivered" (once until the next delivery). Any thread.
    void Append(size_t count, const QueuedMessage* messages);
    // Main thread, once per frame. For each message in order: the object by name ("SendMessage: object %s
    // not found!\n" on the console when no active one has it), the argument as a managed value (kinds 2
    // to 5: boxed Int32, boxed Single, string, object array; other kinds null), then the script method on
    // the object's script behaviours ("SendMessage: object %s does not have receiver for function %s!\n"
    // when none has it). Repeats while messages arrived during the pass; a call from inside a pass
    // (a script method delivering again) does nothing.
    void DeliverAll();
    // The waiting messages.
    size_t GetCount();
    // Drops the waiting messages and frees the arrays: for the end of the program, before the engine's
    // allocators go, and for a new run in the same process.
    void Clear();

private:
    Mutex m_Mutex;
    std::vector<QueuedMessage> m_Messages;
    // Taken out for delivery (main thread only); kept to reuse its capacity.
    std::vector<QueuedMessage> m_Delivering;
    bool m_DroppedSinceDelivery = false;
    bool m_InPass = false;
};

// Created on first use, never destroyed.
MessageQueue& GetMessageQueue();

// Queues a text message (argument kind 4); null names are the empty text, a null message the empty text.
// Any thread.
void KavraSendMessage(const char* objectName, const char* methodName, const char* message);
