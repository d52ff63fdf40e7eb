#pragma once

// Queries over the loaded game objects. Main thread only.

class MessageIdentifier;
struct MessageData;

// Sends an engine message to the components of every game object active in the hierarchy when the
// call starts, in ascending instance-ID order. A game object destroyed or deactivated by an earlier
// receiver is skipped; one created or activated during the broadcast receives nothing.
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);

#include "Runtime/Foundation/Containers/DynamicArray.h"

class Component;
class GameObject;

// Appends the active tagged game objects whose tag equals the number, in the tagged list's order.
void FindGameObjectsWithTag(int tag, DynamicArray<GameObject*>& result);
// The first enabled component of exactly class Camera on the game objects tagged "MainCamera" (5), in
// FindGameObjectsWithTag order; null when none.
Component* FindMainCamera();
// The first component of exactly the class on the game object or its nearest ancestor that has one; null
// without a transform.
Component* FindComponentInParents(GameObject& gameObject, int classID);
// Depth first, each game object before its children: appends the components derived from the class of
// every game object active in the hierarchy (all of them with includeInactive). Inactive game objects'
// children are still visited.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                             DynamicArray<Component*>& result);
// The same walk without the activity test, appending components of exactly the class.
void GetComponentsOfExactClassInHierarchy(GameObject& gameObject, int classID,
                                          DynamicArray<Component*>& result);
