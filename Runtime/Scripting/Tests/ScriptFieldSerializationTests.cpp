#include <gtest/gtest.h>

#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace
{
class ScriptFields : public stest::ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        ftest::PointRecordAtFieldTestImages();
    }
};

TEST_F(ScriptFields, ImageLoads)
{
    EXPECT_NE(ftest::ClassOfScript("EveryField"), nullptr);
}
} // namespace
