#pragma once

// The audio module: hands the callbacks of the audio classes and of the webcam texture to the engine's
// module list and installs the IAudio the player loop calls (pause, fixed update, update and the settings
// reapply, each forwarded to the audio manager when there is one; the three passes over the video
// textures). Call before the engine registers its classes.
void RegisterAudioModule();
