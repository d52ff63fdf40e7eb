#pragma once

// The particle systems' entries in the player loop (the frame's update and finish steps) and in the
// render pipeline (the wait for the update jobs before cameras draw), installed at start-up.

void InstallParticleServices();
void UninstallParticleServices();
