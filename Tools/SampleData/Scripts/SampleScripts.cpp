#include "Tools/SampleData/Scripts/SampleScripts.h"

namespace samplescripts
{
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;

namespace
{
void LapCounter_Update(LapCounter* self, const Method*)
{
    ++self->updates;
}
} // namespace

VANTOR_CLASS_BEGIN(Tyres, "Sample", "Tyres", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(pressure, kFieldPublic)
VANTOR_FIELD(compound, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarSetup, "Sample", "CarSetup", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(number, kFieldPublic)
VANTOR_FIELD(mass, kFieldPublic)
VANTOR_FIELD(automatic, kFieldPublic)
VANTOR_FIELD(driver, kFieldPublic)
VANTOR_FIELD(surface, kFieldPublic)
VANTOR_FIELD(spawnOffset, kFieldPublic)
VANTOR_FIELD(paint, kFieldPublic)
VANTOR_FIELD(gearRatios, kFieldPublic)
VANTOR_FIELD(lapTimes, kFieldPublic)
VANTOR_FIELD(seat, kFieldPublic)
VANTOR_FIELD(tyres, kFieldPublic)
VANTOR_FIELD(torque, kFieldPublic)
VANTOR_FIELD(trail, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LapCounter, "Sample", "LapCounter", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(updates, kFieldPublic)
VANTOR_METHOD("Update", &LapCounter_Update)
VANTOR_CLASS_END()
} // namespace samplescripts

VANTOR_ENUM_BEGIN(samplescripts::Surface, "Sample", "Surface")
VANTOR_CLASS_END()

namespace samplescripts
{
namespace
{
constexpr vantor::DescribeFn kSampleClasses[] = {
    &vantor::EnumSlot<Surface>::VantorDescribe,
    &Tyres::VantorDescribe,
    &CarSetup::VantorDescribe,
    &LapCounter::VantorDescribe,
};

const bool s_HandedOver =
    kavraengine::AddScriptImage({kImageName, kSampleClasses, std::size(kSampleClasses)});
} // namespace

bool HandOverSampleImage()
{
    return s_HandedOver;
}
} // namespace samplescripts
