#pragma once

// Per-class message handlers (MessageForwarder) and the class x message bit matrix that tells senders in
// one test whether a class handles a message. Built on the main thread during start-up, read-only
// afterwards.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/GameObject/MessageIdentifier.h"

// The handlers of one class, indexed by message ID.
class MessageForwarder
{
public:
    MessageForwarder() = default;

    // Grows both arrays to messageID + 1 when needed, then stores handler and declared parameter class.
    void RegisterMessageCallback(int messageID, MessageHandlerFunction handler, int parameterClassID);
    void RegisterAllMessagesCallback(MessageHandlerFunction handler, MessageCanHandleFunction canHandle);
    // Copies the base's handlers for every message this forwarder has none for, and its generic handler
    // when this one has none. The can-handle test is not copied.
    void AddBaseMessages(const MessageForwarder& base);

    // The specific handler, else the generic one. The caller has tested the class's bit.
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;
    bool HasMessageCallback(const MessageIdentifier& message) const;
    bool WillHandleMessage(Object* receiver, const MessageIdentifier& message) const;

    // 0 when not stated.
    int GetParameterClassID(int messageID) const;
    size_t GetHandlerCount() const { return m_Handlers.size(); }
    MessageHandlerFunction GetHandler(int messageID) const;
    MessageHandlerFunction GetGenericHandler() const { return m_GenericHandler; }

private:
    std::vector<MessageHandlerFunction> m_Handlers;
    std::vector<int> m_ParameterClassIDs;
    MessageHandlerFunction m_GenericHandler = nullptr;
    MessageCanHandleFunction m_CanHandle = nullptr;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandlerTable
{
public:
    // Numbers the messages: sorted by name (byte order, upper case first), 0, 1, ...; every listed
    // record receives its number, records with kNotNumbered keep -1.
    void Initialize();
    // Installs the per-class forwarders and builds the class x message bit matrix. A handler whose
    // declared parameter class differs from the message's is refused with an error.
    void ResolveCallbacks(const MessageForwarders& forwarders);

    bool HasMessageCallback(int classID, int messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        size_t bit = size_t(classID) + size_t(messageID) * size_t(m_ClassCount);
        return (m_SupportBits[bit >> 6] >> (bit & 63)) & 1u;
    }
    bool HasMessageCallback(int classID, const MessageIdentifier& message) const
    {
        return HasMessageCallback(classID, message.messageID);
    }
    // Switches delivery of one message to one class on or off after the matrix was built (physics
    // suspends "OnTransformChanged" for the classes whose transforms it moves itself). Pairs outside the
    // matrix are ignored.
    void SetMessageCallbackBit(int classID, int messageID, bool handles)
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return;
        size_t bit = size_t(classID) + size_t(messageID) * size_t(m_ClassCount);
        if (handles)
            m_SupportBits[bit >> 6] |= uint64_t(1) << (bit & 63);
        else
            m_SupportBits[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
    }
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[size_t(classID)].HandleMessage(receiver, messageID, data);
    }
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const;

    // Of a numbered message; messageID must be 0 .. GetMessageCount() - 1.
    const char* GetMessageName(int messageID) const { return m_Identifiers[size_t(messageID)].messageName; }
    int GetMessageParameterClassID(int messageID) const
    {
        return m_Identifiers[size_t(messageID)].parameterClassID;
    }
    MessageIdentifier GetMessageIdentifier(int messageID) const { return m_Identifiers[size_t(messageID)]; }
    // -1 for a name that is not numbered.
    int MessageNameToID(const char* name) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    std::vector<uint64_t> m_SupportBits;
    MessageForwarders m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Identifiers;
    std::map<std::string, int> m_NameToID;
};
