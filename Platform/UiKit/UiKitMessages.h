#pragma once

// The notifications the kit's event camera sends by message name to every script on an object. Game
// classes register their handlers under these names.
//
//   OnPress(bool)     true when a finger or the mouse goes down on the object; false to the pressed
//                     object when that finger lifts, wherever it lifts
//   OnClick()         the lift over the pressed object within the click threshold, no drag started
//   OnDragStart()     the pressed object, once the finger has moved past the drag threshold
//   OnDrag(Vector2)   the screen delta since the last notification, in pixels
//   OnDragEnd()       the pressed object, when a dragging finger lifts
//   OnSelect(bool)    the selection moves (a press selects its object)

namespace uikit
{
inline constexpr const char* kOnPressMessage = "OnPress";
inline constexpr const char* kOnClickMessage = "OnClick";
inline constexpr const char* kOnDragStartMessage = "OnDragStart";
inline constexpr const char* kOnDragMessage = "OnDrag";
inline constexpr const char* kOnDragEndMessage = "OnDragEnd";
inline constexpr const char* kOnSelectMessage = "OnSelect";
} // namespace uikit
