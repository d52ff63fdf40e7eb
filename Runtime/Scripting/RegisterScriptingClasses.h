#pragma once

// The classes of the scripting bridge, entered into the class registry in one list that the host hands
// to start-up as a class list.
void RegisterScriptingClasses();
