#pragma once

// What one run of the player went through, counted where it happens, for the shell's closing summary
// and its exit status. Reset by the engine's start-up. Main thread only.

struct PlayerRunStatistics
{
    int levelsLoaded = 0;      // level loads integrated, the first level and additive ones included
    int levelLoadFailures = 0; // level loads refused: not in the build settings or no file
    int collisions2D = 0;      // 2D collider pairs that began touching
    int triggers2D = 0;        // 2D pairs that began overlapping with a trigger among them
    int scriptExceptions = 0;  // managed exceptions that reached the log
};

PlayerRunStatistics& GetPlayerRunStatistics();
void ResetPlayerRunStatistics();
