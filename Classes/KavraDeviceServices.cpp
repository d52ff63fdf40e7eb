#include "Classes/KavraDeviceServices.h"

void KavraStopCurrentMovie() {}

void KeyboardDelegateInitialize() {}

void KeyboardDelegateStartReorientation() {}

void KeyboardDelegateFinishReorientation() {}
