/*
 * Runs the path helpers over tables of inputs and expected strings, printing the input when a row
 * fails. The helpers are plain text functions: joining, extensions, components, splitting, root
 * removal and normalization need no file system. The forward slash is their separator, while root
 * removal and normalization also take backslashes.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/PathNameUtility.h"

#include <cstring>

namespace
{
// One row for a function of two paths: both inputs and the joined result.
struct TwoInOneOut
{
    const char* a;
    const char* b;
    const char* expected;
};

// One row for a function that maps a single path to a single string.
struct OneInOneOut
{
    const char* in;
    const char* expected;
};
} // namespace

TEST(PathNameUtility, AppendPathNameJoinsWithExactlyOneSlash)
{
    // At most one slash is dropped at the joint: "a//" and "/b" give "a//b", not "a/b". An empty
    // side adds no slash, and a backslash does not count as one, so "a\" and "b" give "a\/b".
    const TwoInOneOut cases[] = {
        {"a/", "/b", "a/b"},   {"a", "b", "a/b"},     {"", "b", "b"}, {"a", "", "a"},
        {"a/", "b", "a/b"},    {"a", "/b", "a/b"},    {"", "", ""},   {"/", "/x", "/x"},
        {"a//", "/b", "a//b"}, {"a\\", "b", "a\\/b"},
    };
    for (const TwoInOneOut& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(PathNameUtility, Extensions)
{
    EXPECT_EQ(AppendPathNameExtension("dir/file", "txt"), "dir/file.txt");
    // An empty extension adds no dot either.
    EXPECT_EQ(AppendPathNameExtension("dir/file", ""), "dir/file");

    // Only a dot after the last slash starts an extension.
    const OneInOneOut getCases[] = {
        {"a.b/c", ""}, {"a/b.c/d", ""}, {"c.tar.gz", "gz"},    {"dir/file.txt", "txt"},
        {"noext", ""}, {"file.", ""},   {".hidden", "hidden"},
    };
    // Only the text after the last dot counts, so "c.tar.gz" gives "gz". A leading dot counts as
    // well: ".hidden" has the extension "hidden".
    for (const OneInOneOut& c : getCases)
        EXPECT_EQ(GetPathNameExtension(c.in), c.expected) << c.in;

    // One call removes one extension, dot included: "c.tar.gz" becomes "c.tar". A dot in a folder
    // name, as in "dir.old/file", is left alone.
    const OneInOneOut deleteCases[] = {
        {"dir.old/file", "dir.old/file"},
        {"a/b.c/d", "a/b.c/d"},
        {"dir/file.txt", "dir/file"},
        {"c.tar.gz", "c.tar"},
        {"plain", "plain"},
    };
    for (const OneInOneOut& c : deleteCases)
        EXPECT_EQ(DeletePathNameExtension(c.in), c.expected) << c.in;
}

TEST(PathNameUtility, Components)
{
    EXPECT_EQ(GetLastPathNameComponent("a/b/c.txt"), "c.txt");
    EXPECT_EQ(GetLastPathNameComponent("c.txt"), "c.txt");
    // A trailing slash means that the last component is empty.
    EXPECT_EQ(GetLastPathNameComponent("a/b/"), "");
    EXPECT_EQ(DeleteLastPathNameComponent("a/b/c.txt"), "a/b");
    EXPECT_EQ(DeleteLastPathNameComponent("c.txt"), "");
    // The slash goes with the component, so a path directly below the root becomes empty and not
    // "/".
    EXPECT_EQ(DeleteLastPathNameComponent("/c"), "");
}

TEST(PathNameUtility, SplitTextKeepsOnlyNonEmptyPieces)
{
    const char* text = "/a//b/";
    EngineStringList pieces = SplitText(text, std::strlen(text), '/');
    // The size is asserted before indexing. Leading, doubled and trailing separators produce no
    // empty entries.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "a");
    EXPECT_EQ(pieces[1], "b");

    EXPECT_TRUE(SplitText("", 0, '/').empty());
    EXPECT_TRUE(SplitText("///", 3, '/').empty());

    // The length bounds the text: nothing past it is read.
    EngineStringList bounded = SplitText("x,y,z", 3, ',');
    ASSERT_EQ(bounded.size(), 2u);
    EXPECT_EQ(bounded[1], "y");
}

TEST(PathNameUtility, ConvertSeparatorsToSlashes)
{
    EngineString path = "C:\\dir\\file";
    ConvertSeparatorsToSlashes(path);
    EXPECT_EQ(path, "C:/dir/file");
}

TEST(PathNameUtility, StripPathRoot)
{
    // The longer prefixes have to be recognized before the plain server and share form. Otherwise
    // "//?/UNC" would be taken for a server and share, leaving "/server/share/dir/file". A server
    // without a share, as in "//server", is no complete root and stays.
    const OneInOneOut cases[] = {
        {"//?/UNC/server/share/dir/file", "/dir/file"},
        {"//?/C:/dir/file", "/dir/file"},
        {"//./pipe/name", "/name"},
        {"//server/share/dir", "/dir"},
        {"C:\\dir\\file", "/dir/file"},
        {"/usr/lib", "/usr/lib"},
        {"relative/path", "relative/path"},
        {"//server", "//server"},
        {"", ""},
    };
    for (const OneInOneOut& c : cases)
        EXPECT_EQ(StripPathRoot(c.in), c.expected) << c.in;
}

TEST(PathNameUtility, NormalizePathMakeRelative)
{
    // In relative mode the root goes, and so does a ".." with nothing left to cancel: in
    // "a/../../b" the first one removes a, the second is dropped, and "b" remains. A trailing
    // slash is kept.
    const OneInOneOut cases[] = {
        {"../../etc/x", "etc/x"},
        {"/a/./b/../c", "a/c"},
        {"a/b/", "a/b/"},
        {"a//b", "a/b"},
        {"a/../../b", "b"},
        {"..", ""},
        {"./.", ""},
        {"", ""},
        {"C:\\x\\..\\y", "y"},
    };
    for (const OneInOneOut& c : cases)
        EXPECT_EQ(NormalizePath(c.in, true), c.expected) << c.in;
}

TEST(PathNameUtility, NormalizePathKeepsUnfoldableParentReferences)
{
    // Without relative mode, surplus parent references stay: "a/b/../../../c/" cancels b and a,
    // keeps the third "..", and gives "../c/". A leading slash is kept too, unless nothing else
    // needs it, as "a/.." simply becomes empty.
    const OneInOneOut cases[] = {
        // A kept ".." is never folded away by the next one.
        {"../../x", "../../x"},       {"/a/./b/../c", "/a/c"}, {"a/../../b", "../b"},
        {"a/b/../../../c/", "../c/"}, {"/../x", "/../x"},      {"a/..", ""},
    };
    for (const OneInOneOut& c : cases)
        EXPECT_EQ(NormalizePath(c.in, false), c.expected) << c.in;
}
