#pragma once

// The particle system's classes, entered into the class registry in one list that the engine interface
// hands to start-up as a class list.
void RegisterParticleClasses();
