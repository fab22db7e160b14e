// Vertex arrays on a real OpenGL 4.1 core context: what the rectangle and
// textured-quad arrays hold, what the rectangle draws, their rebuild on a new context, and the
// checks of the base and of the registry.
#include "graphics/Sources/RectangleVAO.h"
#include "graphics/Sources/SimpleTextureVAO.h"
#include "graphics/Tests/Drawing/DrawingFixture.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "utility/Sources/NewOverload.h"

#include <gmock/gmock.h>

using namespace Global;
using DrawingTests::CaptureReports;
using DrawingTests::Map;
using DrawingTests::Summary;
using DrawingTests::Target;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{
using VAOTest = DrawingTests::DrawingTest;

// The size of the render target and of the frame. Map output has 8 lines of 12 characters.
constexpr int kWidth = 12;
constexpr int kHeight = 8;

// The buffer that feeds attribute parIndex of the bound array, read back.
std::vector<float> AttributeData(GLuint parIndex)
{
    // Looks up which buffer feeds this attribute in the currently bound array, binds that buffer
    // to GL_ARRAY_BUFFER and reads its whole store. A store of 32 bytes gives 8 floats. A vertex
    // array must be bound first, and the looked-up buffer stays bound afterwards.
    GLint buffer = 0;
    glGetVertexAttribiv(parIndex, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<float> data(std::size_t(size) / sizeof(float));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, data.data());
    return data;
}

// Uses the same lookup as AttributeData but returns the usage hint the store was created with.
GLint AttributeUsage(GLuint parIndex)
{
    GLint buffer = 0;
    glGetVertexAttribiv(parIndex, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    GLint usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    return usage;
}

// The element buffer binding is part of the bound vertex array's state, so the result depends on
// which array was bound last. When none is bound, size stays 0 and the result is empty.
std::vector<unsigned int> IndexData()
{
    GLint size = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<unsigned int> data(std::size_t(size) / sizeof(unsigned int));
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, size, data.data());
    return data;
}

// Buffer names that are alive, among the first parLast names.
int LiveBuffers(GLuint parLast)
{
    // Counts the names from 1 to parLast for which glIsBuffer is true. Callers compare this count
    // before and after an action, so buffers made by other code in the range count the same in
    // both.
    int live = 0;
    for (GLuint name = 1; name <= parLast; ++name)
        live += glIsBuffer(name) == GL_TRUE ? 1 : 0;
    return live;
}

void DrawRectangle(ShaderProgram const& parProgram, RectangleVAO const& parVAO, unsigned int parBorder,
                   BoundingBox const& parBox)
{
    // The frame matches the target size, so one unit is one pixel of the maps.
    DrawingTests::DrawingTest::SetFrame(parProgram, float(kWidth), float(kHeight));
    float const size[2] = {parBox.GetSize()[0], parBox.GetSize()[1]};
    parProgram.UpdateUniform1ui("uBorderSize", parBorder);
    parProgram.UpdateUniform4f("uBorderColor", 0.0f, 0.0f, 1.0f, 1.0f);
    // uSize must be the box that was set on the array; the callers pass the two separately.
    parProgram.UpdateUniform2fv("uSize", 1, size);
    parVAO.Render();
}

// Map turns each pixel's "R G B A" text into one character. For example, "255 0 0 255" becomes R,
// and a cleared pixel becomes a dot.
std::vector<std::pair<std::string, char>> const kLegend = {
    {"0 0 0 0", '.'}, {"255 0 0 255", 'R'}, {"0 255 0 255", 'G'}, {"0 0 255 255", 'B'}, {"255 255 255 255", 'W'}};

// A vertex array with two arrays, for the checks of Bind.
class TwoArrays : public VAO
{
public:
    // Two arrays: Bind(0) and Bind(1) pass, while Bind(2) reports. VirtualInitVAO does nothing, so
    // the object makes no buffers of its own.
    TwoArrays()
        : VAO(0, 2)
    {
        InitVAO();
    }
    void Render() const override {}

protected:
    void VirtualInitVAO() override {}
};

class NoArray : public VAO
{
public:
    // Zero arrays. Construction reports "FVaoNb > 0", as RegistryAndLifetimeChecks expects.
    NoArray()
        : VAO(0, 0)
    {
        InitVAO();
    }
    void Render() const override {}

protected:
    void VirtualInitVAO() override {}
};
} // namespace

// Attribute 0 holds the corners in the order (x,y), (x+w,y), (x,y+h), (x+w,y+h). A box at (1,2) of
// size 30x40 gives 1,2 31,2 1,42 31,42. Attribute 1 repeats the colour once per vertex, and alpha
// 0x80 gives 128/255. Attribute 2 holds local coordinates from 0 to the size.
TEST_F(VAOTest, RectangleBuffersFollowTheSetters)
{
    refptr<ShaderProgram> const program = Program("rectangle");
    RectangleVAO rectangle(program->GetID(), BoundingBox(float2(1.0f, 2.0f), float2(30.0f, 40.0f)),
                           ColorRGBAf(0xFF000080u));
    // Binding comes first because the helpers read the state of the bound array.
    rectangle.Bind();
    EXPECT_THAT(IndexData(), ElementsAre(0u, 1u, 2u, 3u));
    EXPECT_THAT(AttributeData(0), ElementsAre(1.0f, 2.0f, 31.0f, 2.0f, 1.0f, 42.0f, 31.0f, 42.0f));
    float const half = 128.0f / 255.0f;
    EXPECT_THAT(AttributeData(1), ElementsAre(1.0f, 0.0f, 0.0f, half, 1.0f, 0.0f, 0.0f, half, 1.0f, 0.0f, 0.0f, half,
                                              1.0f, 0.0f, 0.0f, half));
    EXPECT_THAT(AttributeData(2), ElementsAre(0.0f, 0.0f, 30.0f, 0.0f, 0.0f, 40.0f, 30.0f, 40.0f));
    EXPECT_EQ(AttributeUsage(1), GL_DYNAMIC_DRAW);

    // Moving changes only the positions; the local coordinates still run from 0 to the 30x40 size.
    rectangle.SetPosition(float2(10.0f, 20.0f));
    rectangle.Bind();
    EXPECT_THAT(AttributeData(0), ElementsAre(10.0f, 20.0f, 40.0f, 20.0f, 10.0f, 60.0f, 40.0f, 60.0f));
    EXPECT_THAT(AttributeData(2), ElementsAre(0.0f, 0.0f, 30.0f, 0.0f, 0.0f, 40.0f, 30.0f, 40.0f));

    // At (10,20) with size 5x6, the far corners are at 15 and 26.
    rectangle.SetSize(float2(5.0f, 6.0f));
    rectangle.SetColor(ColorRGBAf(0x00FF00FFu));
    rectangle.Bind();
    EXPECT_THAT(AttributeData(0), ElementsAre(10.0f, 20.0f, 15.0f, 20.0f, 10.0f, 26.0f, 15.0f, 26.0f));
    EXPECT_THAT(AttributeData(1), ElementsAre(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                                              0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_THAT(AttributeData(2), ElementsAre(0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 6.0f, 5.0f, 6.0f));
    EXPECT_THAT(IndexData(), ElementsAre(0u, 1u, 2u, 3u));
}

// Texture coordinates run from v 1 at the first corners to v 0 at the last, and SetBBox leaves
// them unchanged. The texture coordinates are a static store and the positions a dynamic one.
TEST_F(VAOTest, TexturedQuadBuffers)
{
    refptr<ShaderProgram> const program = Program("simpletexture");
    SimpleTextureVAO quad(program->GetID(), BoundingBox(float2(4.0f, 5.0f), float2(6.0f, 7.0f)));
    quad.Bind();
    EXPECT_THAT(AttributeData(0), ElementsAre(4.0f, 5.0f, 10.0f, 5.0f, 4.0f, 12.0f, 10.0f, 12.0f));
    EXPECT_THAT(AttributeData(1), ElementsAre(0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(AttributeUsage(1), GL_STATIC_DRAW);

    quad.SetBBox(BoundingBox(float2(0.0f, 0.0f), float2(2.0f, 3.0f)));
    quad.Bind();
    EXPECT_THAT(AttributeData(0), ElementsAre(0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 3.0f, 2.0f, 3.0f));
    EXPECT_THAT(AttributeData(1), ElementsAre(0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(AttributeUsage(0), GL_DYNAMIC_DRAW);
    EXPECT_THAT(IndexData(), ElementsAre(0u, 1u, 2u, 3u));
}

TEST_F(VAOTest, RectangleCoversExactlyItsBox)
{
    refptr<ShaderProgram> const program = Program("rectangle");
    Target const target(kWidth, kHeight);
    ASSERT_TRUE(target.IsComplete());
    BoundingBox const box(float2(2.0f, 1.0f), float2(5.0f, 3.0f));
    // The default box has zero size, so the first draw covers no pixel.
    RectangleVAO rectangle(program->GetID(), BoundingBox(), ColorRGBAf(0xFF0000FFu));

    // The default box covers no pixel.
    DrawRectangle(*program, rectangle, 0, BoundingBox());
    EXPECT_EQ(Map(target.ReadTopDown(), kWidth, kHeight, kLegend),
              "............\n............\n............\n............\n"
              "............\n............\n............\n............\n");

    rectangle.SetBBox(box);
    DrawRectangle(*program, rectangle, 0, box);
    // The box at (2,1) of size 5x3 covers columns 2 to 6 and rows 1 to 3 of the top-down map.
    EXPECT_EQ(Map(target.ReadTopDown(), kWidth, kHeight, kLegend), "............\n"
                                                                   "..RRRRR.....\n"
                                                                   "..RRRRR.....\n"
                                                                   "..RRRRR.....\n"
                                                                   "............\n"
                                                                   "............\n"
                                                                   "............\n"
                                                                   "............\n");

    // A border of one pixel inside the box edge.
    BoundingBox const bordered(float2(6.0f, 2.0f), float2(6.0f, 5.0f));
    // The target is not cleared between draws, so the red pixels that this box does not cover
    // stay. The box covers columns 6 to 11 and rows 2 to 6, with a blue edge one pixel wide and a
    // green inside.
    rectangle.SetBBox(bordered);
    rectangle.SetColor(ColorRGBAf(0x00FF00FFu));
    DrawRectangle(*program, rectangle, 1, bordered);
    EXPECT_EQ(Map(target.ReadTopDown(), kWidth, kHeight, kLegend), "............\n"
                                                                   "..RRRRR.....\n"
                                                                   "..RRRRBBBBBB\n"
                                                                   "..RRRRBGGGGB\n"
                                                                   "......BGGGGB\n"
                                                                   "......BGGGGB\n"
                                                                   "......BBBBBB\n"
                                                                   "............\n");
}

// Vertex arrays are not shared between contexts, so after switching to the second window InitAll
// must build every registered array again. The picture must then match the first one pixel for
// pixel.
TEST_F(VAOTest, RebuildOnASharingContextGivesTheSamePicture)
{
    refptr<ShaderProgram> const program = Program("rectangle");
    BoundingBox const box(float2(3.0f, 2.0f), float2(4.0f, 4.0f));
    auto* rectangle = TRACKED_NEW RectangleVAO(program->GetID(), BoundingBox(), ColorRGBAf(0xFF0000FFu));
    // Changed after construction: the rebuild must load what is current.
    rectangle->SetBBox(box);
    rectangle->SetColor(ColorRGBAf(0x0000FFFFu));

    std::vector<unsigned char> before;
    {
        Target const target(kWidth, kHeight);
        DrawRectangle(*program, *rectangle, 0, box);
        before = target.ReadTopDown();
    }
    // Pixel (3,2) is the top-left corner of the box. Blue there shows the first draw used the
    // colour set after construction.
    ASSERT_EQ(DrawingTests::Pixel(before, kWidth, 3, 2), "0 0 255 255");

    // As a fullscreen switch does: a new window sharing the old one's objects.
    GLFWwindow* const second = DrawingTests::MakeHiddenWindow(FWindow);
    ASSERT_NE(second, nullptr);
    glfwMakeContextCurrent(second);
    VAOManager::GetInstance()->InitAll();
    {
        Target const target(kWidth, kHeight);
        DrawRectangle(*program, *rectangle, 0, box);
        EXPECT_EQ(target.ReadTopDown(), before);
    }
    TrackedDelete(rectangle);
    // The fixture's window is made current before the second window is destroyed and again
    // afterwards, so the rest of the fixture runs on its own context.
    glfwMakeContextCurrent(FWindow);
    glfwDestroyWindow(second);
    glfwMakeContextCurrent(FWindow);
}

TEST_F(VAOTest, RebuildsAndDestructionLeakNoBuffer)
{
    refptr<ShaderProgram> const rectangleProgram = Program("rectangle");
    refptr<ShaderProgram> const textureProgram = Program("simpletexture");
    GLuint probe = 0;
    // A buffer made and deleted at once gives a name that is free now. The 200 names above it are
    // the range that is counted.
    glGenBuffers(1, &probe);
    glDeleteBuffers(1, &probe);
    GLuint const last = probe + 200;
    int const baseline = LiveBuffers(last);

    auto* rectangle = TRACKED_NEW RectangleVAO(rectangleProgram->GetID(), BoundingBox(), ColorRGBAf(0xFFFFFFFFu));
    auto* quad = TRACKED_NEW SimpleTextureVAO(textureProgram->GetID(), BoundingBox());
    // Seven buffers: the rectangle has an index buffer and three attributes, and the quad has an
    // index buffer and two attributes.
    EXPECT_EQ(LiveBuffers(last), baseline + 7);
    // Ten rebuilds must leave the count at seven more than the baseline, so a rebuild may not keep
    // old buffers alive next to new ones.
    for (int rebuild = 0; rebuild < 10; ++rebuild)
        VAOManager::GetInstance()->InitAll();
    EXPECT_EQ(LiveBuffers(last), baseline + 7);

    TrackedDelete(quad);
    TrackedDelete(rectangle);
    EXPECT_EQ(LiveBuffers(last), baseline);
}

TEST_F(VAOTest, InitAllVisitsInRegistrationOrderAfterRemovals)
{
    // Each rebuild hands out new array names in the order of the registry.
    std::vector<TwoArrays*> arrays;
    // Making three objects with two arrays each must report nothing.
    auto const reports = CaptureReports([&] {
        for (int i = 0; i < 3; ++i)
            arrays.push_back(TRACKED_NEW TwoArrays());
    });
    EXPECT_THAT(Summary(reports), ElementsAre());
    // The middle object is removed, so the registry holds only the first and third.
    TrackedDelete(arrays[1]);
    arrays.erase(arrays.begin() + 1);

    VAOManager::GetInstance()->InitAll();
    GLint first = 0;
    GLint second = 0;
    arrays[0]->Bind(1);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &first);
    arrays[1]->Bind(0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &second);
    // A smaller name for the first object's array shows it was rebuilt before the other. This
    // relies on the driver handing out rising names.
    EXPECT_LT(first, second);
    for (TwoArrays* array : arrays)
        TrackedDelete(array);
}

TEST_F(VAOTest, BindAndBufferChecks)
{
    TwoArrays* arrays = TRACKED_NEW TwoArrays();
    // A Bind() with no index warns on an object whose array count is not 1.
    auto reports = CaptureReports([&] { arrays->Bind(); });
    EXPECT_THAT(Summary(reports), ElementsAre("Warning FVaoNb == 1"));
    reports = CaptureReports([&] {
        arrays->Bind(0);
        arrays->Bind(1);
    });
    EXPECT_THAT(Summary(reports), ElementsAre());

    // A buffer made while array 1 is bound belongs to array 1.
    unsigned int indices = 0;
    unsigned int const data[2] = {7u, 8u};
    // The element buffer is made while array 1 is bound, so it becomes part of array 1's state
    // only. Array 0 then shows no indices.
    reports = CaptureReports([&] { indices = arrays->LoadEBO(sizeof(data), data, GL_STATIC_DRAW); });
    EXPECT_THAT(Summary(reports), ElementsAre());
    arrays->Bind(0);
    EXPECT_THAT(IndexData(), ElementsAre());
    arrays->Bind(1);
    EXPECT_THAT(IndexData(), ElementsAre(7u, 8u));

    // A rewrite replaces the whole store, as a dynamic one, whatever it was loaded as.
    unsigned int const more[3] = {1u, 2u, 3u};
    arrays->UpdateBufferData(GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(more), more);
    EXPECT_THAT(IndexData(), ElementsAre(1u, 2u, 3u));
    GLint usage = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);

    // An index out of range is reported and nothing is bound.
    reports = CaptureReports([&] { arrays->Bind(2); });
    // Index 2 is one past the two arrays.
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal parID < FVaoNb"));

    // Another object's array bound: the buffer operation reports twice and goes on.
    TwoArrays* other = TRACKED_NEW TwoArrays();
    // Another object's array is bound, so the next buffer call on arrays finds its own array not
    // bound.
    other->Bind(0);
    unsigned int buffer = 0;
    reports = CaptureReports([&] { buffer = arrays->CreateEBO(); });
    EXPECT_THAT(Summary(reports), ElementsAre("Error false", "Error IsBound()"));
    // The call still hands out a buffer name despite both reports.
    EXPECT_NE(buffer, 0u);
    EXPECT_THAT(reports.at(0).file, testing::MatchesRegex("Sources/VAO\\.cpp"));

    TrackedDelete(other);
    TrackedDelete(arrays);
}

TEST_F(VAOTest, RegistryAndLifetimeChecks)
{
    NoArray* empty = nullptr;
    auto reports = CaptureReports([&] { empty = TRACKED_NEW NoArray(); });
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal FVaoNb > 0"));
    // Binding index 0 on the object with no arrays reports nothing more.
    reports = CaptureReports([&] { empty->Bind(0); });
    EXPECT_THAT(Summary(reports), ElementsAre());

    // Construction already registered empty, so adding it again reports a duplicate.
    reports = CaptureReports([&] { VAOManager::GetInstance()->AddVAO(empty); });
    EXPECT_THAT(Summary(reports), ElementsAre("Error Find(FVAOList, parVAO) == FVAOList.end()"));
    TwoArrays* stray = TRACKED_NEW TwoArrays();
    VAOManager::GetInstance()->RemoveVAO(stray);
    // The first removal succeeds, so the second finds nothing to remove.
    reports = CaptureReports([&] { VAOManager::GetInstance()->RemoveVAO(stray); });
    EXPECT_THAT(Summary(reports), ElementsAre("Error Find(FVAOList, parVAO) != FVAOList.end()"));
    // Added back so that two objects are still registered when the manager is deleted below.
    VAOManager::GetInstance()->AddVAO(stray);

    // A manager that dies with objects registered reports; a later object
    // without a manager is reported and not registered.
    reports = CaptureReports([] { VAOManager::DeleteInstance(); });
    EXPECT_THAT(Summary(reports), testing::Contains("Error FVAOList.empty()"));
    reports = CaptureReports([&] {
        TrackedDelete(stray);
        TrackedDelete(empty);
    });
    // One report per object, because each destructor finds no manager.
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal VAOManager::HasInstance()", "Fatal VAOManager::HasInstance()"));
    reports = CaptureReports([&] { TrackedDelete(TRACKED_NEW TwoArrays()); });
    // A new object reports twice: once on construction and once on deletion, with no manager at
    // either time.
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal VAOManager::HasInstance()", "Fatal VAOManager::HasInstance()"));
}

TEST_F(VAOTest, OtherThreadIsReported)
{
    TwoArrays* arrays = TRACKED_NEW TwoArrays();
    std::vector<DrawingTests::Report> reports;
    // The worker fills reports, and join comes before reading it. Only the first report is
    // checked.
    std::thread worker([&] { reports = CaptureReports([&] { arrays->Bind(0); }); });
    worker.join();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(Summary(reports).front(), "Error ThreadManager::GetInstance()->IsThread(ThreadType::Render)");
    TrackedDelete(arrays);
}

TEST_F(VAOTest, MissingThreadRegistryIsReported)
{
    TwoArrays* arrays = TRACKED_NEW TwoArrays();
    // With the thread registry gone, Bind reports once from VAO.cpp and stops there. Deleting the
    // object reports once more.
    ThreadManager::DeleteInstance();
    auto reports = CaptureReports([&] { arrays->Bind(1); });
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal ThreadManager::HasInstance()"));
    EXPECT_THAT(reports.at(0).file, testing::MatchesRegex("Sources/VAO\\.cpp"));
    reports = CaptureReports([&] { TrackedDelete(arrays); });
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal ThreadManager::HasInstance()"));
}

TEST_F(VAOTest, SecondCreateInstanceReplacesTheManager)
{
    VAOManager* const oldVAOs = VAOManager::GetInstance();
    // A second CreateInstance reports from the header that an instance exists, then puts a new
    // manager in its place; the test checks the same for ShaderProgramManager.
    auto reports = CaptureReports([] { VAOManager::CreateInstance(); });
    EXPECT_THAT(Summary(reports), ElementsAre("Error FInstance == nullptr"));
    EXPECT_THAT(reports.at(0).file, testing::MatchesRegex(".*Sources/VAOManager\\.h"));
    EXPECT_NE(VAOManager::GetInstance(), oldVAOs);

    ShaderProgramManager* const oldPrograms = ShaderProgramManager::GetInstance();
    reports = CaptureReports([] { ShaderProgramManager::CreateInstance(); });
    EXPECT_THAT(Summary(reports), ElementsAre("Error FInstance == nullptr"));
    EXPECT_THAT(reports.at(0).file, testing::MatchesRegex(".*Sources/ShaderProgramManager\\.h"));
    EXPECT_NE(ShaderProgramManager::GetInstance(), oldPrograms);
}
