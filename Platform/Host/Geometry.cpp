#include "Platform/Host/Geometry.h"

#include <cmath>

CGAffineTransform CGAffineTransform::Rotation(double radians)
{
    CGAffineTransform t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

CGAffineTransform CGAffineTransform::Concat(const CGAffineTransform& o) const
{
    CGAffineTransform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = tx * o.a + ty * o.c + o.tx;
    r.ty = tx * o.b + ty * o.d + o.ty;
    return r;
}

CGAffineTransform CGAffineTransform::Invert() const
{
    double determinant = a * d - b * c;
    if (determinant == 0.0)
        return CGAffineTransform();
    CGAffineTransform r;
    r.a = d / determinant;
    r.b = -b / determinant;
    r.c = -c / determinant;
    r.d = a / determinant;
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}
