#pragma once

// Per-channel conversions between gamma and linear colour values, in single precision. Colours are kept
// in gamma space and converted only when the active colour space is linear; alpha is never converted.

// c <= 0.04045: c / 12.92; c < 1: ((c + 0.055) / 1.055)^2.4; c >= 1: c^2.4.
float GammaToLinearSpace(float value);
// c <= 0: 0; c <= 0.0031308: 12.92 c; c <= 1: 1.055 c^0.41666 - 0.055; c > 1: c^0.41666.
float LinearToGammaSpace(float value);
