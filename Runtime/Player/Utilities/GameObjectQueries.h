#pragma once

// Queries over the loaded game objects. Main thread only.

class MessageIdentifier;
struct MessageData;

// Sends an engine message to the components of every game object active in the hierarchy when the
// call starts, in ascending instance-ID order. A game object destroyed or deactivated by an earlier
// receiver is skipped; one created or activated during the broadcast receives nothing.
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);
