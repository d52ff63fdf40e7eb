#pragma once

// The display list handed to scripts: raises the displays-updated flag and calls the managed
// "Display.RecreateDisplayList" with the native handles of the available screens, in the screen list's
// order (the main screen first). Main thread only.

// The flag scripts see as the displays-updated event in the next player loop (DispatchPlatformEvents);
// reading clears it.
void SetDisplaysUpdatedFlag();
bool TakeDisplaysUpdatedFlag();

// The handles (Screen pointers) handed over; empty when the managed class or method is missing.
void KavraUpdateDisplayList();
