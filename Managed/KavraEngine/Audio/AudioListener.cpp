/*
 * Registers AudioListener as a sealed Behaviour with no fields or methods of its own.
 */
#include "Managed/KavraEngine/Audio/AudioListener.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(AudioListener, "KavraEngine", "AudioListener", Behaviour,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
