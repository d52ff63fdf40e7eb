#pragma once

// The per-camera result of culling, made empty before a camera is culled and destroyed after its render.
// What culling fills in (visible renderers, lights, shadow casters) comes with the culling work.
struct CullResults
{
};
