/*
 * Provides the movie stop made on resigning; it does nothing.
 */
#include "Classes/KavraDeviceServices.h"

void KavraStopCurrentMovie() {}
