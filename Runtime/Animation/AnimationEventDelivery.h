#pragma once

// Delivery of one animation event to the scripts of a game object: every script behaviour of the
// receiver's game object, in component order, whose script has a method of the event's function name
// gets the call, with no argument or with the one the method's parameter asks for.

struct AnimationEvent;
class AnimationState;
class Component;

// False when the receiver's game object is not active in the hierarchy (nothing delivered). The sender is
// the state that delivers (null for the clip's own event window walk).
bool FireAnimationEvent(AnimationEvent& event, AnimationState* sender, Component& receiver);
