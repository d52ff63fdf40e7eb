/*
 * Checks how the runtime starts, when it accepts images and how it judges the global metadata
 * file. The start-up test needs a process in which the runtime has not started yet, while the
 * fixture's tests run against a started one. The metadata test writes a good file, alters copies
 * of its bytes and passes them through both the file check and the in-memory check. Failures must
 * return false and leave exactly one log message, which a ScopedLogCapture collects.
 */
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Log/LogCapture.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <vector>

namespace vtest
{
namespace
{
class RuntimeTest : public VantorTest
{
};

// The stream buffer iterator reads raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector.
std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Truncating matters because the test writes shorter contents over longer ones: without it, the
// 10-byte case would keep the old tail.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// This is 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64.
// It must agree with the checksum in the metadata header, or the altered payload would be refused
// as damaged.
uint64_t Fnv1a(const unsigned char* data, size_t size)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

std::string MakeFolder()
{
    return MakeProcessTemporaryFolder("vantor-meta");
}

TEST_F(RuntimeTest, StartedFromTheWrittenMetadataWithCLocale)
{
    EXPECT_TRUE(RuntimeIsStarted());
    EXPECT_STREQ(GetRootDomain()->friendlyName, "VANTOR Root Domain");
    // The C locale keeps the decimal point a dot when numbers are formatted or parsed.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_TRUE(CheckGlobalMetadata(TempFolder().c_str()));
}

TEST(RuntimeStartTest, StartUpWithoutMetadataReturnsFalse)
{
    // The failing start can be observed only before a successful one, so the outcome depends on
    // which tests ran earlier in the process.
    if (RuntimeIsStarted())
        GTEST_SKIP() << "the runtime already started in this process";
    RegisterTestImageOnce();
    ScopedLogCapture capture;
    EXPECT_FALSE(RuntimeInitialize("/nonexistent-vantor-folder", "/nonexistent-vantor-folder", 1, nullptr));
    EXPECT_FALSE(RuntimeIsStarted());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.All().find("Vantor: could not open the metadata file "
                                 "'/nonexistent-vantor-folder/global-metadata.dat'"),
              std::string::npos)
        << capture.All();
    // A later start from a good folder succeeds.
    EnsureRuntime();
    EXPECT_TRUE(RuntimeIsStarted());
}

TEST_F(RuntimeTest, ImagesRegisteredAfterStartUpAreRefused)
{
    static const DescribeFn late[] = {&Asset::VantorDescribe};
    ScopedLogCapture capture;
    RegisterImage("Late.dll", late);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.All().find("Vantor: image 'Late.dll' registered after the class records were built"),
              std::string::npos);
    // A refused image must leave no trace, so looking it up finds nothing.
    EXPECT_EQ(FindImage("Late.dll"), nullptr);
}

TEST_F(RuntimeTest, MissingOrMismatchingMetadataFailsTruthfully)
{
    const std::string folder = MakeFolder();
    const std::string path = folder + "/global-metadata.dat";
    ASSERT_TRUE(WriteGlobalMetadataToFolder(folder.c_str()));
    const std::vector<unsigned char> good = ReadFile(path);
    // The header takes 24 bytes and the payload follows, so a longer file is needed for the edits
    // below.
    ASSERT_GT(good.size(), 24u);

    // A payload describing other classes, with a correct checksum.
    std::vector<unsigned char> other = good;
    auto field = std::search(other.begin(), other.end(), "secret", "secret" + 6);
    ASSERT_NE(field, other.end());
    *field = 'S';
    // With the checksum renewed the file is intact in itself, so the comparison with the program's
    // classes is what has to refuse it.
    const uint64_t hash = Fnv1a(other.data() + 24, other.size() - 24);
    // The checksum sits at offsets 16 to 23, lowest byte first: 0x1122334455667788 would put 0x88
    // at 16 and 0x11 at 23.
    for (int i = 0; i < 8; ++i)
        other[16 + i] = static_cast<unsigned char>(hash >> (8 * i));

    std::vector<unsigned char> damaged = good;
    // XOR with a non-zero value is sure to change the byte, while the stored checksum keeps its
    // old value.
    damaged[good.size() / 2] ^= 0x5a;
    std::vector<unsigned char> version = good;
    // Offset 8 holds the low byte of the version. The checksum covers the payload alone, so this
    // edit and the one to the signature leave it valid.
    version[8] = 9;
    std::vector<unsigned char> signature = good;
    signature[0] = 'X';
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 10);

    struct Case
    {
        const char* what;
        const std::vector<unsigned char>* bytes;
        std::string message;
    };
    const Case cases[] = {
        {"other classes", &other,
         "Vantor: the metadata file '" + path + "' does not match the classes of this program"},
        {"damaged", &damaged, "Vantor: the metadata file '" + path + "' is damaged"},
        {"version", &version,
         "Vantor: the metadata file '" + path + "' has version 9, this program reads version 1"},
        {"signature", &signature, "Vantor: the metadata file '" + path + "' is not a metadata file"},
        {"truncated", &truncated,
         "Vantor: the metadata file '" + path + "' is not a metadata file (size 10)"},
    };
    for (const Case& c : cases)
    {
        WriteFile(path, *c.bytes);
        ScopedLogCapture capture;
        EXPECT_FALSE(CheckGlobalMetadata(folder.c_str())) << c.what;
        ASSERT_EQ(capture.Count(), 1u) << c.what;
        // Compares the start of the message only, as further text may follow it.
        EXPECT_EQ(capture.Texts()[0].substr(0, c.message.size()), c.message) << c.what;
        // The same bytes through the bytes-level check, which names them as told.
        capture.Clear();
        EXPECT_FALSE(CheckGlobalMetadataBytes(c.bytes->data(), c.bytes->size(), "in memory")) << c.what;
        ASSERT_EQ(capture.Count(), 1u) << c.what;
        EXPECT_EQ(capture.Texts()[0].rfind("Vantor: the metadata file 'in memory' ", 0), 0u) << capture.All();
    }
    EXPECT_TRUE(CheckGlobalMetadataBytes(good.data(), good.size(), "in memory"));
    std::remove(path.c_str());
    {
        // The inner block gives this step its own capture, so the count of one does not include
        // earlier messages.
        ScopedLogCapture capture;
        EXPECT_FALSE(CheckGlobalMetadata(folder.c_str()));
        ASSERT_EQ(capture.Count(), 1u);
        const std::string message = "Vantor: could not open the metadata file '" + path + "'";
        EXPECT_EQ(capture.Texts()[0].substr(0, message.size()), message);
    }
    // A FIFO would block the start for good and a folder reports a nonsense size: both fail at once.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    {
        ScopedLogCapture capture;
        EXPECT_FALSE(CheckGlobalMetadata(folder.c_str()));
        const std::string message = "Vantor: the metadata file '" + path + "' is not a regular file";
        ASSERT_EQ(capture.Count(), 1u) << capture.All();
        // Taking one character more than the message and expecting a newline proves that the line
        // ends there, without an error text behind it.
        EXPECT_EQ(capture.Texts()[0].substr(0, message.size() + 1), message + "\n");
    }
    std::remove(path.c_str());
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    {
        ScopedLogCapture capture;
        EXPECT_FALSE(CheckGlobalMetadata(folder.c_str()));
        const std::string message = "Vantor: the metadata file '" + path + "' is not a regular file";
        ASSERT_EQ(capture.Count(), 1u) << capture.All();
        EXPECT_EQ(capture.Texts()[0].substr(0, message.size() + 1), message + "\n");
    }
    ::rmdir(path.c_str());
    // The good bytes are accepted again at the same path, so the earlier refusals left nothing
    // behind.
    WriteFile(path, good);
    EXPECT_TRUE(CheckGlobalMetadata(folder.c_str()));
    std::remove(path.c_str());
    // The folder can be removed only when empty, hence the file goes first.
    std::remove(folder.c_str());
}

} // namespace
} // namespace vtest
