/*
 * Places each demonstration button from its row number alone, so callers keep no layout state.
 */
#include "Game/App/Demos/DemoButtons.h"

#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;

ke::Rect DemoButtons::RowRect(int32_t row)
{
    // Row 2 starts at 10 + 2 × 28 = 66; 24-high buttons leave gaps of 4.
    return ke::Rect{kLeft, kTop + float(row) * kPitch, kWidth, kHeight};
}

bool DemoButtons::Button(int32_t row, const char* caption)
{
    return ke::GUI::Button(RowRect(row), vantor::StringNew(caption));
}

void DemoButtons::DrawAtTwiceTheSize()
{
    ke::GUI::set_matrix(ke::Matrix4x4::ScaleMatrix(ke::Vector3{kTwiceTheSize, kTwiceTheSize, 1.0f}));
}
} // namespace game
