#pragma once

// The Metal layer's drawables on this host: textures of the Metal layer of Platform/MetalShim. Main
// thread only.

#include "Platform/MetalShim/MetalShim.h"

struct HostLayer;

// A drawable with a new BGRA8 texture of the layer's drawable size (its pixel size while that is 0); null
// for a layer without pixels, without a device, or while the test hook holds drawables back.
MetalDrawable HostLayerNextDrawable(HostLayer& layer);
// While set, nextDrawable answers null (no drawable available).
void SetHostDrawablesUnavailableForTests(bool unavailable);
