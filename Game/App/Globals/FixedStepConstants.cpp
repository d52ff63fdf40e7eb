/*
 * Registers the two step getters as static methods of a class that is both abstract and sealed, so
 * that it can be neither instantiated nor derived from, and forwards each call to the header's
 * constant.
 */
#include "Game/App/Globals/FixedStepConstants.h"

namespace game
{
namespace
{
float FixedStepConstants_GetRaceStep(void*, const vantor::Method*)
{
    return FixedStepConstants::GetRaceStep();
}
float FixedStepConstants_GetPauseBaseStep(void*, const vantor::Method*)
{
    return FixedStepConstants::GetPauseBaseStep();
}
} // namespace

VANTOR_CLASS_BEGIN(FixedStepConstants, "", "FixedStepConstants", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("GetRaceStep", &FixedStepConstants_GetRaceStep)
VANTOR_STATIC_METHOD("GetPauseBaseStep", &FixedStepConstants_GetPauseBaseStep)
VANTOR_CLASS_END()
} // namespace game
