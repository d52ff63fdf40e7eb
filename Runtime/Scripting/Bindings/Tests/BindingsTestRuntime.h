#pragma once

// The script runtime of the bindings tests: started once per process with the engine image, before the
// runtime reads its metadata.

struct ScriptManagerRecord;

// Registers every test image and starts the runtime, once.
void StartBindingsTestRuntimeOnce();
// The canvas tests' image (the 60-byte vertex record), registered by the start above.
void RegisterCanvasBindingsTestImage();
// The engine image as the scripts' image, its object and component classes, and a script manager whose
// class-ID table wrappers are made from (ClearScriptManagerRecord undoes the record).
ScriptManagerRecord& UseEngineImageForScripts();
