#include "Classes/UI/OrientationSupport.h"

#include <cmath>

#include "Classes/KavraShell.h"
#include "Platform/Host/ViewController.h"

namespace
{
// pi as the platform's double.
constexpr double kPi = 3.14159265358979323846;
} // namespace

KavraOrientation KavraOrientationFromUIKit(int interfaceOrientation)
{
    if (interfaceOrientation >= 1 && interfaceOrientation <= 4)
        return KavraOrientation{interfaceOrientation, 1 << (interfaceOrientation - 1)};
    return KavraOrientation{1, 1};
}

int KavraOrientationToUIKit(int code)
{
    return code >= 1 && code <= 4 ? code : 1;
}

unsigned KavraOrientationMask(int code)
{
    return code >= 1 && code <= 4 ? 1u << code : 0u;
}

CGAffineTransform KavraOrientationTransform(int code)
{
    switch (code)
    {
    case 2:
        return CGAffineTransform::Rotation(kPi);
    case 3:
        return CGAffineTransform::Rotation(kPi / 2.0);
    case 4:
        return CGAffineTransform::Rotation(-kPi / 2.0);
    default:
        return CGAffineTransform::Identity();
    }
}

CGAffineTransform KavraTransformBetweenOrientations(int from, int to)
{
    return KavraOrientationTransform(from).Invert().Concat(KavraOrientationTransform(to));
}

void KavraApplyOrientationTransform(ViewController& controller, View& view, int target)
{
    int current = controller.GetInterfaceOrientation();
    CGAffineTransform transform =
        gOSVersion80 ? KavraTransformBetweenOrientations(current >= 1 && current <= 4 ? current : 1, target)
                     : KavraOrientationTransform(target);
    CGAffineTransform m = view.GetTransform().Invert().Concat(transform);
    double w = view.GetBounds().width;
    double h = view.GetBounds().height;
    view.SetTransform(transform);
    view.SetBounds(CGRect{0.0, 0.0, std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d)});
}

void KavraAttemptRotationToDeviceOrientation()
{
    ViewController::AttemptRotationToDeviceOrientation();
}
