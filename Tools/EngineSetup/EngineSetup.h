#pragma once
// The object model with every core and player class, started the way the player starts it, for programs
// and tests that work on real classes outside the player: the fuzz targets, their seed writer and the
// class-registry tests.

#include <set>

class Object;

namespace enginesetup
{
// Object registry, events, constant strings, tag tables, every core and player class with its callbacks,
// the message handlers and the manager context; built-in tags and layers. registerModules (may be null)
// hands optional modules' classes over before the classes register (EngineSetupModules.h).
void StartObjectModelWithAllClasses(void (*registerModules)() = nullptr);

// An instance of the class as the engine makes one: a game object reset, named, awake, with its Transform
// and active; any other component on a game object of its own (a Transform is the one every game object
// has); everything else, the bare Component base included, created and reset (a tag manager also enters
// the manager context, with its default sorting layer). Null when the class cannot be created.
Object* MakeInstance(int classID, const char* name);

// Destroys every object whose instance ID is not in `keep`: game objects first, each with its hierarchy
// (which may take other game objects along), then everything else.
void DestroyObjectsExcept(const std::set<int>& keep);
} // namespace enginesetup
