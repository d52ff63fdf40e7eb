#pragma once

// The player's own loading services: level state, the preload manager and its per-frame step, as the
// start-up, the frame and the shutdown reach them. Start-up installs them when nothing else is
// installed.

class ILoadingServices;

ILoadingServices& GetPlayerLoadingServices();
