/*
 * Queues messages to game objects and later calls the named script method on the object found by
 * its path. KavraSendMessage copies its strings into a QueuedMessage, which Append stores under
 * the mutex. DeliverAll takes the waiting messages out in batches, and Deliver converts each
 * argument to a managed value before sending it. MessageString and MessageArgument own their
 * memory, so a queued message doesn't depend on the sender's buffers.
 */
#include "Runtime/Scripting/ScriptMessageQueue.h"

#include <cstring>
#include <new>
#include <utility>

#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

// MessageString ------------------------------------------------------------------------------------------

MessageString::MessageString(const char* text, int length)
{
    // A negative length means zero-terminated text that is measured here; otherwise exactly that
    // many bytes are taken. Null text leaves the string empty.
    if (text != nullptr)
        Assign(text, length < 0 ? std::strlen(text) : size_t(length));
}

MessageString::MessageString(const MessageString& other)
{
    if (other.m_Buffer != nullptr)
        Assign(other.m_Buffer, other.m_Length);
}

// The source is left null and empty, so its destructor has nothing to free.
MessageString::MessageString(MessageString&& other) noexcept
    : m_Length(std::exchange(other.m_Length, 0u)), m_Buffer(std::exchange(other.m_Buffer, nullptr))
{
}

MessageString& MessageString::operator=(const MessageString& other)
{
    if (this != &other)
    {
        Release();
        if (other.m_Buffer != nullptr)
            Assign(other.m_Buffer, other.m_Length);
    }
    return *this;
}

MessageString& MessageString::operator=(MessageString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Length = std::exchange(other.m_Length, 0u);
        m_Buffer = std::exchange(other.m_Buffer, nullptr);
    }
    return *this;
}

MessageString::~MessageString()
{
    Release();
}

// Overwrites m_Buffer without freeing it, so the assignment operator calls Release first. Length 0
// allocates nothing and leaves the buffer null. For "abc" it allocates 4 bytes and sets m_Length
// to 3.
void MessageString::Assign(const char* text, size_t length)
{
    if (length == 0)
        return;
    m_Buffer = static_cast<char*>(KAVRA_MALLOC(kMemString, length + 1));
    std::memcpy(m_Buffer, text, length);
    m_Buffer[length] = '\0';
    m_Length = uint32_t(length);
}

void MessageString::Release()
{
    if (m_Buffer != nullptr)
        KAVRA_FREE(kMemString, m_Buffer);
    // Cleared so that a second Release, or the destructor after one, frees nothing.
    m_Buffer = nullptr;
    m_Length = 0;
}

// MessageArgument ----------------------------------------------------------------------------------------

MessageArgument::MessageArgument(const MessageArgument& other)
    : kind(other.kind), intValue(other.intValue), floatValue(other.floatValue), text(other.text)
{
    CopyElements(other.elements, other.elementCount);
}

MessageArgument::MessageArgument(MessageArgument&& other) noexcept
    : kind(other.kind), intValue(other.intValue), floatValue(other.floatValue), text(std::move(other.text)),
      elementCount(std::exchange(other.elementCount, 0u)), elements(std::exchange(other.elements, nullptr))
{
}

MessageArgument& MessageArgument::operator=(const MessageArgument& other)
{
    if (this != &other)
    {
        // Copied first: `other` may be one of this argument's own elements.
        MessageArgument copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MessageArgument& MessageArgument::operator=(MessageArgument&& other) noexcept
{
    if (this != &other)
    {
        ReleaseElements();
        kind = other.kind;
        intValue = other.intValue;
        floatValue = other.floatValue;
        text = std::move(other.text);
        // The array changes hands as a whole; no element is copied or moved, and the source ends
        // with none.
        elementCount = std::exchange(other.elementCount, 0u);
        elements = std::exchange(other.elements, nullptr);
    }
    return *this;
}

MessageArgument::~MessageArgument()
{
    ReleaseElements();
}

MessageArgument MessageArgument::FromInt(int32_t value)
{
    MessageArgument argument;
    argument.kind = kInt;
    argument.intValue = value;
    return argument;
}

MessageArgument MessageArgument::FromFloat(float value)
{
    MessageArgument argument;
    argument.kind = kFloat;
    argument.floatValue = value;
    return argument;
}

MessageArgument MessageArgument::FromText(const char* text, int length)
{
    MessageArgument argument;
    argument.kind = kText;
    argument.text = MessageString(text, length);
    return argument;
}

MessageArgument MessageArgument::FromArray(const MessageArgument* elements, uint32_t count)
{
    MessageArgument argument;
    argument.kind = kArray;
    argument.CopyElements(elements, count);
    return argument;
}

// Makes a deep copy: the copy constructor run for each element comes back here for a nested array.
// The old pointer is overwritten, so this argument must hold no elements yet. A null source or a
// count of 0 leaves it without any.
void MessageArgument::CopyElements(const MessageArgument* from, uint32_t count)
{
    if (from == nullptr || count == 0)
        return;
    void* storage = KAVRA_MALLOC(kMemScriptingNativeRuntime, sizeof(MessageArgument) * count);
    elements = static_cast<MessageArgument*>(storage);
    // The storage is raw memory, so elements are constructed in place; plain assignment would
    // first release fields that were never initialised.
    for (uint32_t i = 0; i < count; ++i)
        new (&elements[i]) MessageArgument(from[i]);
    elementCount = count;
}

void MessageArgument::ReleaseElements()
{
    // Counterpart of the placement new in CopyElements: destructors run by hand, freeing texts and
    // nested arrays, before the block itself goes back under the label it was allocated with.
    for (uint32_t i = 0; i < elementCount; ++i)
        elements[i].~MessageArgument();
    if (elements != nullptr)
        KAVRA_FREE(kMemScriptingNativeRuntime, elements);
    elements = nullptr;
    elementCount = 0;
}

// Delivery -----------------------------------------------------------------------------------------------

namespace
{
// Copies sizeof(T) bytes into the box, so T must have the size of the managed value type: int32_t
// for int_32, float for floatSingle. A failed allocation is passed on as null.
template <class T> ScriptingObjectPtr NewBoxed(ScriptingClassPtr klass, T value)
{
    ScriptingObjectPtr box = ScriptingObjectNew(klass);
    if (box != nullptr)
        std::memcpy(vantor::Unbox(box, klass), &value, sizeof(value));
    return box;
}

// Calls itself for arrays: one holding the int 7 and the text "a" becomes an object array of a
// boxed 7 and a string. A kind without a case gives null.
ScriptingObjectPtr ToManaged(const MessageArgument& argument)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    switch (argument.kind)
    {
    case MessageArgument::kInt:
        return NewBoxed(common.int_32, argument.intValue);
    case MessageArgument::kFloat:
        return NewBoxed(common.floatSingle, argument.floatValue);
    case MessageArgument::kText:
        return ScriptingStringNewWithLength(argument.text.GetText(), argument.text.GetLength());
    case MessageArgument::kArray:
    {
        // The element class is systemObject so that one array can mix ints, floats, texts and
        // further arrays.
        ScriptingArrayPtr array = ScriptingArrayNew(common.systemObject, int(sizeof(ScriptingObjectPtr)),
                                                    int(argument.elementCount));
        // The elements as the values they would be alone; a nested array is an element of its own.
        for (uint32_t i = 0; array != nullptr && i < argument.elementCount; ++i)
            ScriptingArraySetElement(array, int(i), ToManaged(argument.elements[i]));
        return array;
    }
    default:
        return nullptr;
    }
}

// The path is looked up at delivery, not at sending, so an object created in between is still
// found. A message without an object or a receiver is logged and dropped, not retried.
void Deliver(const QueuedMessage& message)
{
    const char* objectName = message.objectName.GetText();
    Transform* transform = Transform::FindRootByPath(objectName);
    if (transform == nullptr)
    {
        PrintfConsole("SendMessage: object %s not found!\n", objectName);
        return;
    }
    ScriptingObjectPtr argument = ToManaged(message.argument);
    // The transform's link to its game object: resolved on first use, a plain load afterwards.
    GameObject* gameObject = transform->GetGameObjectPtr();
    const char* methodName = message.methodName.GetText();
    // A transform without a game object is reported like a missing receiver; the null test must
    // come first because the call dereferences the pointer.
    if (gameObject == nullptr || !SendScriptMessage(*gameObject, methodName, argument))
        PrintfConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName,
                      methodName);
}
} // namespace

// MessageQueue -------------------------------------------------------------------------------------------

void MessageQueue::Append(size_t count, const QueuedMessage* messages)
{
    bool warn = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < count; ++i)
        {
            // Tested for each message, so a batch can be cut: with one place left, a batch of
            // three keeps its first message and loses the other two.
            if (m_Messages.size() >= kMaxQueuedMessages)
            {
                // Only the first drop since the last delivery warns; later ones stay silent until
                // DeliverAll or Clear resets the flag.
                warn = !m_DroppedSinceDelivery;
                m_DroppedSinceDelivery = true;
                break;
            }
            m_Messages.push_back(messages[i]);
        }
    }
    // Outside the lock: a log callback may send messages of its own.
    if (warn)
        WarningString("KavraSendMessage: more than 10000 messages are waiting; messages are dropped until "
                      "the queue is delivered");
}

void MessageQueue::DeliverAll()
{
    // A receiver may call back into DeliverAll; the nested call returns at once, as the outer pass
    // is still walking m_Delivering and will pick up new messages itself.
    if (m_InPass)
        return;
    m_InPass = true;
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_Messages.empty())
                break;
            // The swap empties the queue in one short step, so the lock isn't held while scripts
            // run and receivers can send messages. Those wait in m_Messages for the next round of
            // this same pass, after the current batch.
            m_Delivering.swap(m_Messages);
            m_DroppedSinceDelivery = false;
        }
        for (const QueuedMessage& message : m_Delivering)
            Deliver(message);
        // Clearing keeps the vector's capacity, which the next swap hands to m_Messages for reuse.
        m_Delivering.clear();
    }
    m_InPass = false;
}

// Counts waiting messages only; the batch being delivered is not included.
size_t MessageQueue::GetCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Messages.size();
}

void MessageQueue::Clear()
{
    // Both vectors outlive the lock's scope, so the messages are freed after the mutex is
    // released.
    std::vector<QueuedMessage> released;
    std::vector<QueuedMessage> delivering;
    {
        Mutex::AutoLock lock(m_Mutex);
        released.swap(m_Messages);
        m_DroppedSinceDelivery = false;
    }
    // During a pass DeliverAll is iterating over m_Delivering, so it is left alone and the rest of
    // that batch is still delivered.
    if (!m_InPass)
        delivering.swap(m_Delivering);
}

MessageQueue& GetMessageQueue()
{
    // Never destroyed: senders on other threads may still append while the process exits.
    alignas(MessageQueue) static unsigned char s_Storage[sizeof(MessageQueue)];
    // Placement new into static storage registers no destructor to run at exit, and the language
    // makes the first call's initialisation thread-safe.
    static MessageQueue* s_Queue = new (s_Storage) MessageQueue();
    return *s_Queue;
}

// The strings are copied before the call returns, so the caller may free them at once. A null
// message still travels as a kText argument with empty text.
void KavraSendMessage(const char* objectName, const char* methodName, const char* message)
{
    QueuedMessage queued;
    queued.objectName = MessageString(objectName);
    queued.methodName = MessageString(methodName);
    queued.argument = MessageArgument::FromText(message);
    GetMessageQueue().Append(1, &queued);
}
