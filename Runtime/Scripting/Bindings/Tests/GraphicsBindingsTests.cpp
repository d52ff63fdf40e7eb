// The Graphics blit callbacks: a null material is refused with the binding's own error before anything
// reaches the device.

#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Bindings/GraphicsBindings.h"

TEST(GraphicsBindings, ANullMaterialIsRefusedWithTheBlitError)
{
    for (int pass : {-1, 0, 3})
    {
        ScopedLogCapture log;
        Graphics_Internal_BlitMaterial(nullptr, nullptr, nullptr, pass, 1);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Texts()[0].rfind("Graphics.Blit: material is null", 0), 0u) << log.All();
    }
    // Without a device the copy does nothing and says nothing.
    ScopedLogCapture log;
    Graphics_Blit(nullptr, nullptr);
    EXPECT_EQ(log.Count(), 0u);
}
