/*
 * Registers GarageCar as a public class of the Vantor runtime.
 */
#include "Game/Data/GarageCar.h"

namespace game
{
VANTOR_CLASS_BEGIN(GarageCar, "", "GarageCar", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
