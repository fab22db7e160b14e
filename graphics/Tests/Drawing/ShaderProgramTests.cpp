// Shader programs and their manager, on a real OpenGL 4.1 core context: file
// reading, compile and link failures, the cache, uniforms, and the two
// programs of the common folder.
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Tests/Drawing/GLContext.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "utility/Sources/GlobalPath.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h> // for getpid

using namespace Global;
using DrawingTests::CaptureReports;
using DrawingTests::Report;
using DrawingTests::Summary;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace
{
char const* const kVertex = R"(#version 410 core
layout(location = 0) in vec2 position;
uniform vec2 uOffset;
void main() { gl_Position = vec4(position + uOffset, 0.0, 1.0); }
)";

char const* const kFragment = R"(#version 410 core
uniform float uAlpha;
out vec4 outColor;
void main() { outColor = vec4(1.0, 0.0, 0.0, uAlpha); }
)";

// Programs live in a folder of their own below a scratch resource folder.
class ShaderProgramTest : public DrawingTests::GLTest
{
protected:
    // Order matters here: the base SetUp runs first, then a scratch root named by process id and
    // test name is made, for example /tmp/clavina-shaders-4321-LinkErrorIsReported, so concurrent
    // runs and separate tests never share files; remove_all first clears anything an aborted
    // earlier run left there.
    void SetUp() override
    {
        DrawingTests::GLTest::SetUp();
        FRoot =
            std::filesystem::temp_directory_path() / ("clavina-shaders-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FRoot);
        std::filesystem::create_directories(FRoot / "shaders");
        // The old global path is kept so that TearDown can put it back; gGlobalPath must point at
        // the scratch root before the manager is created and asked for its first program.
        FOldGlobalPath = gGlobalPath;
        gGlobalPath = FRoot.string();
        ShaderProgramManager::CreateInstance();
        // Key "test" stands for the relative folder "shaders", so LoadShaderProgram("test", X)
        // reads from FRoot/shaders/X, the same place that Folder(X) names and Write fills.
        ShaderProgramManager::GetInstance()->AddShaderPath("test", "shaders");
    }

    void TearDown() override
    {
        // Some tests delete the manager themselves to check what it reports, so it is deleted here
        // only when it still exists.
        if (ShaderProgramManager::HasInstance())
            ShaderProgramManager::DeleteInstance();
        gGlobalPath = FOldGlobalPath;
        std::filesystem::remove_all(FRoot);
    }

    std::filesystem::path Folder(std::string const& parProgram) const { return FRoot / "shaders" / parProgram; }

    void Write(std::string const& parProgram, std::string const& parFile, std::string const& parText) const
    {
        std::filesystem::create_directories(Folder(parProgram));
        // Binary mode writes the text byte for byte, so "\r\n" and embedded NUL bytes reach the
        // file unchanged, as the LoadFile cases need.
        std::ofstream(Folder(parProgram) / parFile, std::ios::binary) << parText;
    }

    void WriteProgram(std::string const& parProgram, std::string const& parVertex = kVertex,
                      std::string const& parFragment = kFragment) const
    {
        Write(parProgram, "vertex.glsl", parVertex);
        Write(parProgram, "fragment.glsl", parFragment);
    }

    // Any reports the load prints are captured. With no parout the load must print nothing, and a
    // failure names the program; with parout the caller gets the reports and checks them itself.
    refptr<ShaderProgram> Load(char const* parName, std::vector<Report>* parout = nullptr)
    {
        refptr<ShaderProgram> program;
        auto const reports =
            CaptureReports([&] { program = ShaderProgramManager::GetInstance()->LoadShaderProgram("test", parName); });
        if (parout != nullptr)
            *parout = reports;
        else
            EXPECT_THAT(Summary(reports), ElementsAre()) << parName;
        return program;
    }

    static GLint AttachedShaders(ShaderProgram const& parProgram)
    {
        GLint count = 0;
        glGetProgramiv(parProgram.GetID(), GL_ATTACHED_SHADERS, &count);
        return count;
    }

    static std::vector<GLuint> Shaders(ShaderProgram const& parProgram)
    {
        // Three slots cover the most stages these tests attach (vertex, geometry, fragment); count
        // trims the vector to the shaders actually attached.
        GLuint shaders[3] = {};
        GLsizei count = 0;
        glGetAttachedShaders(parProgram.GetID(), 3, &count, shaders);
        return std::vector<GLuint>(shaders, shaders + count);
    }

    // Shader objects among parShaders that still exist.
    static int LiveShaders(std::vector<GLuint> const& parShaders)
    {
        int live = 0;
        for (GLuint const shader : parShaders)
            live += glIsShader(shader) == GL_TRUE ? 1 : 0;
        return live;
    }

    static bool IsLinked(ShaderProgram const& parProgram)
    {
        GLint status = GL_FALSE;
        glGetProgramiv(parProgram.GetID(), GL_LINK_STATUS, &status);
        return status == GL_TRUE;
    }

    std::filesystem::path FRoot;
    std::string FOldGlobalPath;
};

GLint CurrentProgram()
{
    GLint current = 0;
    // GL_CURRENT_PROGRAM reads 0 when no program is in use.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    return current;
}
} // namespace

TEST_F(ShaderProgramTest, GoodProgramIsLinkedCurrentAndCached)
{
    WriteProgram("good");
    refptr<ShaderProgram> const program = Load("good");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(IsLinked(*program));
    EXPECT_EQ(AttachedShaders(*program), 2);
    // Loading a program also makes it the current one.
    EXPECT_EQ(CurrentProgram(), GLint(program->GetID()));

    // A second load under another key is a cache hit: no file is read (they are
    // gone) and the current program does not change.
    ShaderProgramManager::GetInstance()->AddShaderPath("other", "elsewhere");
    // With the files gone and no program in use, a second load that read files or called Use would
    // show up as reports or as a changed current program.
    std::filesystem::remove_all(Folder("good"));
    glUseProgram(0);
    ShaderProgram* again = nullptr;
    auto const reports =
        CaptureReports([&] { again = ShaderProgramManager::GetInstance()->LoadShaderProgram("other", "good"); });
    EXPECT_THAT(Summary(reports), ElementsAre());
    // The same object comes back under a different folder key, so the cache is looked up by
    // program name alone.
    EXPECT_EQ(again, program.Get());
    EXPECT_EQ(CurrentProgram(), 0);
}

TEST_F(ShaderProgramTest, ReleasedProgramLeavesTheCacheAndIsReadAnew)
{
    WriteProgram("fresh");
    refptr<ShaderProgram> program = Load("fresh");
    ASSERT_NE(program, nullptr);
    GLuint const firstID = program->GetID();
    std::vector<GLuint> stages = Shaders(*program);
    EXPECT_EQ(stages.size(), 2u);
    // GL only flags a program that is in use for deletion and keeps it alive, so without this
    // glIsProgram below would still be true.
    glUseProgram(0); // a current program outlives its deletion
    // Dropping the last reference deletes the program and takes it out of the cache.
    program = nullptr;
    EXPECT_EQ(glIsProgram(firstID), GL_FALSE) << "the GL program is deleted with its last user";
    EXPECT_EQ(LiveShaders(stages), 0) << "and its stages with it";

    // With a geometry stage now present, the next load is a three-stage program.
    Write("fresh", "geometry.glsl", R"(#version 410 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main()
{
	for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }
	EndPrimitive();
}
)");
    // The cache no longer holds "fresh", so its folder is read again and the new geometry.glsl is
    // attached as a third stage.
    program = Load("fresh");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(IsLinked(*program));
    EXPECT_EQ(AttachedShaders(*program), 3);
    stages = Shaders(*program);
    glUseProgram(0);
    program = nullptr;
    EXPECT_EQ(LiveShaders(stages), 0);

    // Every program is gone, so the manager dies without a report.
    auto const reports = CaptureReports([] { ShaderProgramManager::DeleteInstance(); });
    EXPECT_THAT(Summary(reports), ElementsAre());
}

TEST_F(ShaderProgramTest, MissingStageFileIsReportedAndTheProgramStillMade)
{
    Write("nofragment", "vertex.glsl", kVertex);
    std::vector<Report> reports;
    refptr<ShaderProgram> const program = Load("nofragment", &reports);
    ASSERT_NE(program, nullptr);

    std::string const path = (Folder("nofragment") / "fragment.glsl").string();
    std::vector<std::string> const summary = Summary(reports);
    // Three reports in order: the manager's existence check on the stage file, the file reader's
    // failure to open it, then the check that the fragment shader got an ID.
    EXPECT_THAT(summary, ElementsAre("Error FileExists(fragmentPath.str().c_str()): " + path,
                                     "Error false: Cannot open file: " + path, "Error FIDFragmentShader != 0"));
    ASSERT_EQ(reports.size(), 3u);
    // MatchesRegex has to match the whole string, so the file field must be exactly this relative
    // path, with no folder in front.
    EXPECT_THAT(reports[0].file, testing::MatchesRegex("Sources/ShaderProgramManager\\.cpp"));
    EXPECT_THAT(reports[1].file, testing::MatchesRegex("Sources/ShaderProgram\\.cpp"));
    // Only the stage that exists is attached.
    EXPECT_EQ(AttachedShaders(*program), 1);
}

TEST_F(ShaderProgramTest, CompileErrorIsReportedWithTheLog)
{
    // The statement in main lacks its semicolon, so only the fragment stage fails to compile.
    WriteProgram("broken", kVertex, "#version 410 core\nout vec4 outColor;\nvoid main() { outColor = vec4(1.0) }\n");
    std::vector<Report> reports;
    refptr<ShaderProgram> const program = Load("broken", &reports);
    ASSERT_NE(program, nullptr);
    std::vector<std::string> const summary = Summary(reports);
    ASSERT_EQ(summary.size(), 2u) << testing::PrintToString(summary);
    // The report names the stage's file, then gives the log.
    std::string const head = "Error false: Shader error: " + (Folder("broken") / "fragment.glsl").string() + ": ";
    EXPECT_THAT(summary[0], StartsWith(head));
    // Longer than the head means some compiler log text follows the path.
    EXPECT_THAT(summary[0].size(), testing::Gt(head.size()));
    // A stage that fails to compile also makes the link fail, so the second report names the
    // program, not a file.
    EXPECT_THAT(summary[1], StartsWith("Error linkStatus == GL_TRUE: Link error: broken: "));
    // The failed stage stays attached and goes with the program.
    EXPECT_EQ(AttachedShaders(*program), 2);
}

TEST_F(ShaderProgramTest, LinkErrorIsReported)
{
    // Both stages compile, but the fragment stage calls a function that no
    // stage defines.
    WriteProgram("unlinked", kVertex,
                 "#version 410 core\nfloat vHelper();\nout vec4 outColor;\n"
                 "void main() { outColor = vec4(vHelper()); }\n");
    std::vector<Report> reports;
    refptr<ShaderProgram> const program = Load("unlinked", &reports);
    ASSERT_NE(program, nullptr);
    std::vector<std::string> const summary = Summary(reports);
    ASSERT_EQ(summary.size(), 1u) << testing::PrintToString(summary);
    EXPECT_THAT(summary[0], StartsWith("Error linkStatus == GL_TRUE: Link error: unlinked: "));
    // The link log is expected to name the undefined function.
    EXPECT_THAT(summary[0], HasSubstr("vHelper"));
    EXPECT_FALSE(IsLinked(*program));
}

// A program that failed is reported when it is made, then its users draw
// nothing with it every frame: its setters stay quiet. A good program is not
// marked failed.
TEST_F(ShaderProgramTest, FailedProgramIsMarkedAndItsSettersStayQuiet)
{
    WriteProgram("good");
    WriteProgram("uncompiled", kVertex, "#version 410 core\nout vec4 outColor;\nvoid main() { outColor = 1 }\n");
    WriteProgram("unlinked", kVertex,
                 "#version 410 core\nfloat vHelper();\nout vec4 outColor;\n"
                 "void main() { outColor = vec4(vHelper()); }\n");
    Write("nofragment", "vertex.glsl", kVertex);
    struct Case
    {
        char const* name;
        bool failed;
    };
    // Loading reports are expected exactly when the program failed, for a file that is missing as
    // much as for a compile or a link error.
    Case const cases[] = {{"good", false}, {"uncompiled", true}, {"unlinked", true}, {"nofragment", true}};
    for (Case const& c : cases)
    {
        std::vector<Report> loading;
        refptr<ShaderProgram> const program = Load(c.name, &loading);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->HasFailed(), c.failed) << c.name;
        EXPECT_EQ(loading.empty(), !c.failed) << c.name;
        if (!c.failed)
            continue;
        float const values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        auto const frames = CaptureReports([&] {
            // Three frames show that the silence lasts on every call and is not just a warning
            // printed once.
            for (int frame = 0; frame < 3; ++frame)
            {
                program->Use();
                program->UpdateUniform1f("uAlpha", 1.0f);
                // These uniforms exist in none of the shaders; a good program warns about such
                // names, as UnknownUniformWarnsOnEveryCall shows, so the silence here comes from
                // the failed state.
                program->UpdateUniform2f("uFrameSize", 1.0f, 2.0f);
                program->UpdateUniform4f("uColor", 1.0f, 2.0f, 3.0f, 4.0f);
                program->UpdateUniform2fv("uFramePosition", 2, values);
                program->UpdateUniform4fvAt("uNotes[0]", 1, values);
                program->UpdateUniform1ui("uCount", 1u);
            }
        });
        EXPECT_THAT(Summary(frames), ElementsAre()) << c.name;
    }
}

TEST_F(ShaderProgramTest, UnknownFolderKeyAndNoFolderAtAll)
{
    refptr<ShaderProgram> program;
    auto reports =
        CaptureReports([&] { program = ShaderProgramManager::GetInstance()->LoadShaderProgram("nokey", "none"); });
    std::vector<std::string> summary = Summary(reports);
    // Further reports about the other missing stage follow but are not pinned, hence at least two.
    ASSERT_GE(summary.size(), 2u);
    EXPECT_EQ(summary[0], "Error FShadersPaths.find(parPathName) != FShadersPaths.end()");
    // The expected path is built from the root with a doubled slash, exactly as the manager prints
    // it for a key it does not know.
    EXPECT_EQ(summary[1], "Error FileExists(vertexPath.str().c_str()): " + FRoot.string() + "//none/vertex.glsl");
    // An unknown key still yields a program object rather than null.
    EXPECT_NE(program, nullptr);
    program = nullptr;

    // A manager without any folder warns on every load, cache hits included.
    ShaderProgramManager::DeleteInstance();
    // The new manager has no folder registered at all.
    ShaderProgramManager::CreateInstance();
    WriteProgram("plain");
    // The second pass is a cache hit and warns all the same.
    for (int load = 0; load < 2; ++load)
    {
        reports =
            CaptureReports([&] { program = ShaderProgramManager::GetInstance()->LoadShaderProgram("test", "plain"); });
        EXPECT_THAT(Summary(reports), testing::Contains("Warning !FShadersPaths.empty()"));
    }
    // Releasing the program inside a capture keeps whatever its destruction prints off the test
    // output.
    CaptureReports([&] { program = nullptr; });
}

TEST_F(ShaderProgramTest, NullArgumentsAreReportedAndIgnored)
{
    ShaderProgramManager* const manager = ShaderProgramManager::GetInstance();
    struct Case
    {
        char const* what;
        std::function<void()> call;
        std::vector<std::string> reports;
    };
    // Each null argument is checked on its own, so "both null" gives two reports, and the calls
    // return without crashing.
    Case const cases[] = {
        {"null key", [&] { manager->AddShaderPath(nullptr, "elsewhere"); }, {"Fatal parName != nullptr"}},
        {"null path", [&] { manager->AddShaderPath("other", nullptr); }, {"Fatal parPath != nullptr"}},
        {"both null",
         [&] { manager->AddShaderPath(nullptr, nullptr); },
         {"Fatal parName != nullptr", "Fatal parPath != nullptr"}},
        {"null program",
         [&] { EXPECT_EQ(manager->LoadShaderProgram("test", nullptr), nullptr); },
         {"Fatal parName != nullptr"}},
        {"null unload", [&] { manager->UnloadShaderProgram(nullptr); }, {"Fatal parName != nullptr"}},
    };
    for (Case const& c : cases)
    {
        auto const reports = CaptureReports(c.call);
        EXPECT_THAT(Summary(reports), testing::ElementsAreArray(c.reports)) << c.what;
    }

    // Nothing was registered: "other" is still unknown, "test" still the only folder.
    WriteProgram("plain");
    refptr<ShaderProgram> program;
    auto const reports = CaptureReports([&] { program = manager->LoadShaderProgram("other", "plain"); });
    // "other" was never registered, so the failed AddShaderPath calls left the folder table
    // unchanged.
    EXPECT_THAT(Summary(reports), testing::Contains("Error FShadersPaths.find(parPathName) != FShadersPaths.end()"));
    CaptureReports([&] { program = nullptr; });
}

TEST_F(ShaderProgramTest, UniformsUseTheDriverLocations)
{
    // Locations chosen by the shader, so that a dense numbering of the active
    // uniforms (0, 1, 4, 5) cannot be right.
    WriteProgram("uniforms", kVertex, R"(#version 410 core
#extension GL_ARB_explicit_uniform_location : require
layout(location = 9) uniform float uFirst;
layout(location = 3) uniform vec4 uArray[3];
layout(location = 7) uniform float uLast;
layout(location = 1) uniform uint uCount;
out vec4 outColor;
void main() { outColor = vec4(uFirst + uLast + float(uCount)) + uArray[0] + uArray[1] + uArray[2]; }
)");
    std::vector<Report> reports;
    refptr<ShaderProgram> const program = Load("uniforms", &reports);
    ASSERT_NE(program, nullptr);
    // The disagreement with the dense numbering is reported, as a diagnostic.
    EXPECT_THAT(Summary(reports), testing::Contains("Error glGetUniformLocation(FID, name) == uniformID"));
    // Every report the load prints must be that same location mismatch, so nothing else went
    // wrong.
    for (std::string const& line : Summary(reports))
        EXPECT_EQ(line, "Error glGetUniformLocation(FID, name) == uniformID");

    program->Use();
    float const element[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    auto const quiet = CaptureReports([&] {
        // Per the read-back below, these values are expected to end up in uArray[2].
        program->UpdateUniform4fvAt("uArray[0]", 2, element);
        program->UpdateUniform1f("uFirst", 0.5f);
        program->UpdateUniform1ui("uCount", 7u);
    });
    EXPECT_THAT(Summary(quiet), ElementsAre());

    GLuint const id = program->GetID();
    float read[4] = {};
    // The values are read back through locations the driver gives, so a value written to a
    // location the program worked out itself would not be found here.
    glGetUniformfv(id, glGetUniformLocation(id, "uArray[2]"), read);
    EXPECT_THAT(read, ElementsAre(1.0f, 2.0f, 3.0f, 4.0f));
    glGetUniformfv(id, glGetUniformLocation(id, "uFirst"), read);
    EXPECT_EQ(read[0], 0.5f);
    GLuint count = 0;
    glGetUniformuiv(id, glGetUniformLocation(id, "uCount"), &count);
    EXPECT_EQ(count, 7u);
}

TEST_F(ShaderProgramTest, UnknownUniformWarnsOnEveryCall)
{
    // uUnused is removed by the compiler: not active, so not known either.
    WriteProgram("warn", kVertex,
                 "#version 410 core\nuniform float uUnused;\nuniform float uAlpha;\nout vec4 outColor;\n"
                 "void main() { outColor = vec4(uAlpha); }\n");
    // This program has an inactive uniform but loads without any report.
    refptr<ShaderProgram> const program = Load("warn");
    ASSERT_NE(program, nullptr);
    float const pair[2] = {1.0f, 2.0f};
    auto const reports = CaptureReports([&] {
        program->UpdateUniform1f("uUnused", 1.0f);
        program->UpdateUniform2f("uMissing", 1.0f, 2.0f);
        program->UpdateUniform4f("uMissing", 1.0f, 2.0f, 3.0f, 4.0f);
        program->UpdateUniform2fv("uMissing", 1, pair);
        program->UpdateUniform4fvAt("uMissing[0]", 1, pair);
        program->UpdateUniform1ui("uMissing", 1u);
    });
    // Each warning gives the program name, the uniform name as passed and the GL type of the
    // setter: GLfloat for every float form, including the vector and array ones, and GLuint for
    // 1ui.
    EXPECT_THAT(Summary(reports),
                ElementsAre("Warning false: warn: uUnused, GLfloat", "Warning false: warn: uMissing, GLfloat",
                            "Warning false: warn: uMissing, GLfloat", "Warning false: warn: uMissing, GLfloat",
                            "Warning false: warn: uMissing[0], GLfloat", "Warning false: warn: uMissing, GLuint"));
}

TEST_F(ShaderProgramTest, LongUniformNamesAreCut)
{
    std::string const name = "uAVeryLongUniformNameOfFortyChars";
    // The name is 33 characters, so it is at least 32.
    ASSERT_GE(name.size(), 32u);
    WriteProgram("long", kVertex,
                 "#version 410 core\nuniform float " + name + ";\nout vec4 outColor;\nvoid main() { outColor = vec4(" +
                     name + "); }\n");
    std::vector<Report> reports;
    refptr<ShaderProgram> const program = Load("long", &reports);
    ASSERT_NE(program, nullptr);
    // The long name already gives a location mismatch while loading.
    EXPECT_THAT(Summary(reports), ElementsAre("Error glGetUniformLocation(FID, name) == uniformID"));
    auto const warned = CaptureReports([&] { program->UpdateUniform1f(name.c_str(), 1.0f); });
    // Set under its full name, the uniform is not found, so the setter warns.
    EXPECT_THAT(Summary(warned), ElementsAre("Warning false: long: " + name + ", GLfloat"));
}

TEST_F(ShaderProgramTest, LoadFileKeepsTheTextLineByLine)
{
    WriteProgram("files");
    refptr<ShaderProgram> const program = Load("files");
    ASSERT_NE(program, nullptr);
    struct Case
    {
        std::string content;
        std::string text;
    };
    // A missing final newline is added and an empty file stays empty; "\r\n" is kept as written.
    // std::string stops at the first NUL, so the text after the embedded zero byte is never
    // compared.
    Case const cases[] = {
        {"a\nb", "a\nb\n"},
        {"a\nb\n", "a\nb\n"},
        {"", ""},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {std::string("ab\0cd\n", 6), "ab"},
    };
    int index = 0;
    for (Case const& c : cases)
    {
        // Each case gets its own file name, case0.txt, case1.txt and so on.
        std::string const file = "case" + std::to_string(index++) + ".txt";
        Write("files", file, c.content);
        char* const text = program->LoadFile((Folder("files") / file).string().c_str());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.text);
        // The buffer LoadFile returns belongs to the caller and is freed with the tracked array
        // delete.
        TrackedDeleteArray(text);
    }

    char* missing = nullptr;
    auto const reports = CaptureReports([&] { missing = program->LoadFile("/nonexistent/file.glsl"); });
    EXPECT_EQ(missing, nullptr);
    // A file that cannot be opened gives null and one error with its path.
    EXPECT_THAT(Summary(reports), ElementsAre("Error false: Cannot open file: /nonexistent/file.glsl"));
}

TEST_F(ShaderProgramTest, ProgramOutlivingTheManagerIsReported)
{
    WriteProgram("late");
    refptr<ShaderProgram> program = Load("late");
    ASSERT_NE(program, nullptr);
    GLuint const id = program->GetID();
    // The program is taken out of use so that its deletion below is not deferred by GL.
    glUseProgram(0);
    auto reports = CaptureReports([] { ShaderProgramManager::DeleteInstance(); });
    // The manager complains that a program it holds is still alive when it is deleted.
    EXPECT_THAT(Summary(reports), ElementsAre("Error FShaderMap.empty()"));
    reports = CaptureReports([&] { program = nullptr; });
    // The late release finds no manager and reports that, yet the GL program is still deleted, as
    // the next check expects.
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal ShaderProgramManager::HasInstance()"));
    EXPECT_EQ(glIsProgram(id), GL_FALSE);
}

// The programs that the UI draws with, as shipped in the common folder.
TEST_F(ShaderProgramTest, CommonProgramsLinkWithAllTheirUniformsActive)
{
    // This points at the resources checked into the source tree and overrides the scratch root for
    // this test; TearDown puts the old path back.
    gGlobalPath = std::string(CLAVINA_SOURCE_DIR) + "/resources";
    ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
    struct Case
    {
        char const* name;
        std::set<std::string> uniforms;
    };
    Case const cases[] = {
        {"rectangle", {"uFramePosition", "uFrameSize", "uTransparency", "uBorderSize", "uBorderColor", "uSize"}},
        {"simpletexture", {"uFramePosition", "uFrameSize", "uTransparency", "uColor", "uColorFilter"}},
    };
    for (Case const& c : cases)
    {
        refptr<ShaderProgram> program;
        auto const reports =
            CaptureReports([&] { program = ShaderProgramManager::GetInstance()->LoadShaderProgram("common", c.name); });
        EXPECT_THAT(Summary(reports), ElementsAre()) << c.name;
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(IsLinked(*program)) << c.name;

        GLint count = 0;
        glGetProgramiv(program->GetID(), GL_ACTIVE_UNIFORMS, &count);
        std::set<std::string> active;
        // Uniforms that the compiler removed are not active, so this set holds only the ones the
        // shaders really use; a 64-byte buffer fits these names.
        for (GLint i = 0; i < count; ++i)
        {
            char name[64] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program->GetID(), GLuint(i), sizeof(name), nullptr, &size, &type, name);
            active.insert(name);
        }
        for (std::string const& uniform : c.uniforms)
            EXPECT_EQ(active.count(uniform), 1u) << c.name << ": " << uniform;

        // Each uniform takes its value without a report.
        program->Use();
        float const pair[2] = {1.0f, 1.0f};
        auto const set = CaptureReports([&] {
            program->UpdateUniform2fv("uFramePosition", 1, pair);
            program->UpdateUniform2fv("uFrameSize", 1, pair);
            program->UpdateUniform1f("uTransparency", 1.0f);
            // Only the rectangle program has uSize, so it picks the rectangle's uniforms;
            // simpletexture takes the colour pair.
            if (c.uniforms.count("uSize") != 0)
            {
                // uBorderSize is set as an unsigned integer; a setter whose type did not match
                // would show up as a report.
                program->UpdateUniform1ui("uBorderSize", 1u);
                program->UpdateUniform4f("uBorderColor", 0.0f, 0.0f, 0.0f, 1.0f);
                program->UpdateUniform2fv("uSize", 1, pair);
            }
            else
            {
                program->UpdateUniform4f("uColor", 0.0f, 0.0f, 0.0f, 0.0f);
                program->UpdateUniform4f("uColorFilter", 0.0f, 0.0f, 0.0f, 0.0f);
            }
        });
        EXPECT_THAT(Summary(set), ElementsAre()) << c.name;
    }
}
