#include "Game/Vehicle/Sound/CarSoundLevels.h"

#include "Platform/Vantor/VantorRef.h"

namespace game
{
float CarSoundFactor(CarSoundKind kind)
{
    vantor::Ref<SoundManager> manager = SoundManager::GetInstance();
    switch (kind)
    {
    case CarSoundKind::kEngine:
        return manager->SoundFactorA;
    case CarSoundKind::kRolling:
        return manager->SoundFactorB;
    case CarSoundKind::kSqueal:
        return manager->SoundFactorC;
    case CarSoundKind::kBlowOffAndBackfire:
        return manager->SoundFactorD;
    case CarSoundKind::kSlide:
        return manager->SoundFactorE;
    case CarSoundKind::kImpact:
        return manager->SoundFactorF;
    case CarSoundKind::kObjectHit:
        return manager->SoundFactorG;
    }
    return 1.0f;
}

float CarSoundVolume(CarSoundKind kind)
{
    vantor::Ref<SoundManager> manager = SoundManager::GetInstance();
    return manager->GetEffectsVolume() * CarSoundFactor(kind);
}

int32_t GarageSetupValue(GarageCar* car, int32_t index)
{
    vantor::Ref<GarageCar> garage(car);
    if (index < 0 || index >= GarageCar::kLevelSlotCount)
        return 0;
    return garage->GetUpgradeLevel(GarageCar::kSlotKinds[index]);
}
} // namespace game
