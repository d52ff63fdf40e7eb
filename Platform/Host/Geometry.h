#pragma once

// The host's plane geometry in points: sizes, rectangles and 2D affine transforms.

struct CGSize
{
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    CGSize size() const { return CGSize{width, height}; }
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

// The 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    static CGAffineTransform Identity() { return CGAffineTransform(); }
    static CGAffineTransform Rotation(double radians);
    // this, then other.
    CGAffineTransform Concat(const CGAffineTransform& other) const;
    // Identity again for a transform that cannot be inverted.
    CGAffineTransform Invert() const;
};
