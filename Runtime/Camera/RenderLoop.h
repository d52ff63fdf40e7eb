#pragma once

// The per-camera render loop state (render objects, queues, image filters). Each camera owns one from
// construction to destruction; it is empty until the camera frame's render loops fill it.
class RenderLoop
{
};
