// Resource paths: the executable's folder and the joins.
#include <gtest/gtest.h>

#include <filesystem>

#include "FoundationTestSupport.h"
#include "utility/Sources/GlobalPath.h"

namespace
{
// Keeps the two process-wide paths of the test program unchanged.
class PathTest : public testing::Test
{
protected:
    // Tests here overwrite gGlobalPath and gCommonPath, so both are saved here and put back in
    // TearDown, and later tests still see the program's real folder.
    void SetUp() override
    {
        FGlobal = Global::gGlobalPath;
        FCommon = Global::gCommonPath;
    }

    void TearDown() override
    {
        Global::gGlobalPath = FGlobal;
        Global::gCommonPath = FCommon;
    }

    std::string FGlobal;
    std::string FCommon;
};

TEST_F(PathTest, JoinsPutOneSeparatorAndNothingElse)
{
    // With an empty common path, a join still puts the separator in: "shaders" becomes "/shaders".
    // An empty leaf gives the folder with a trailing "/".
    Global::SetGlobalPath("/opt/tool/bin");
    Global::SetCommonPath("");
    struct
    {
        std::string joined;
        std::string expected;
    } cases[] = {
        {Global::GetPathFromCommon("shaders"), "/shaders"},
        {Global::GetPathFromGlobal("Assets/Sounds"), "/opt/tool/bin/Assets/Sounds"},
        {Global::GetPathFromGlobal(""), "/opt/tool/bin/"},
    };
    for (auto const& join : cases)
        EXPECT_EQ(join.joined, join.expected);

    Global::SetCommonPath("common");
    EXPECT_EQ(Global::GetPathFromCommon("shaders"), "common/shaders");
    // The path is stored exactly as given, with no normalising. Its own trailing "/" plus the
    // joining "/" gives the "resources//Fonts" below.
    Global::SetGlobalPath("/opt/tool/bin/../../resources/");
    EXPECT_EQ(Global::gGlobalPath, "/opt/tool/bin/../../resources/");
    EXPECT_EQ(Global::GetPathFromGlobal("Fonts"), "/opt/tool/bin/../../resources//Fonts");
}

TEST_F(PathTest, DirnameOfAPath)
{
    struct
    {
        char const* path;
        char const* folder;
    } const cases[] = {
        {"/opt/tool/bin/prog", "/opt/tool/bin"},
        {"prog", "."},
        {"/prog", "/"},
        {"/opt/tool/bin/", "/opt/tool"},
    };
    // Each case follows dirname rules: a bare name gives ".", a file at the root gives "/", and a
    // trailing separator is ignored, so "/opt/tool/bin/" gives "/opt/tool".
    for (auto const& dirname : cases)
    {
        // GetDirname takes a writable char*, so each literal is first copied into a string.
        std::string writable = dirname.path;
        EXPECT_STREQ(Global::GetDirname(writable.data()), dirname.folder) << dirname.path;
    }
}

TEST_F(PathTest, ExecutableFolderHasNoTrailingSeparator)
{
    Global::LoadGlobalPath();
    // canonical resolves the /proc link, so the expected folder is the real one, with no trailing
    // separator.
    std::filesystem::path const self = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(Global::gGlobalPath, self.parent_path().string());
}

// A copy of the probe program deep enough that its path does not fit in 1024
// bytes.
TEST(ExecutablePath, TooLongIsReportedWithTheSizeNeeded)
{
    // The process id in the folder name keeps test runs that happen at the same time apart.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("clavina-long-path-" + std::to_string(getpid()));
    std::filesystem::path const root = folder;
    // Adds 100-character folders until the path reaches 1100 bytes, beyond a 1024-byte buffer.
    while (folder.string().size() < 1100)
        folder /= std::string(100, 'd');
    std::filesystem::create_directories(folder);
    std::filesystem::path const program = folder / "probe";
    std::filesystem::copy_file(FOUNDATION_PROBE, program);

    auto const result = FoundationTest::RunProcess(program.string(), {"path"});
    // Removed before any expectation runs, so a failing ASSERT_EQ cannot leave the deep folder
    // behind.
    std::filesystem::remove_all(root);

    EXPECT_EQ(result.exitCode, 0);
    auto const reports = FoundationTest::ParseReports(result.errors);
    ASSERT_EQ(FoundationTest::Summaries(reports), std::vector<std::string>{"Error|ret != -1"});
    // The size asked for is the path length plus one byte for the terminating null.
    std::string const expectedSize = std::to_string(program.string().size() + 1);
    EXPECT_TRUE(reports[0].message.starts_with("Error: ")) << reports[0].message;
    EXPECT_TRUE(reports[0].message.ends_with(", bufsize: " + expectedSize)) << reports[0].message;
    // The failed load leaves gGlobalPath empty, yet the probe goes on, exits 0 and prints its leak
    // report.
    EXPECT_EQ(result.output, "path: \nNo leaks detected.\n");
}
} // namespace
