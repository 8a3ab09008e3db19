#include "VhSceneScript.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Writes every call as a line, numbers with three decimals.
class Recorder : public VhSceneCanvas
{
public:
    void Colour(float r, float g, float b, float a) override { Add("colour", {r, g, b, a}); }
    void Begin(Primitive primitive) override
    {
        static const char* const kNames[] = {"lines", "points", "triangles", "quads"};
        calls.push_back(std::string("begin ") + kNames[primitive]);
    }
    void Vertex(float x, float y, float z) override { Add("vertex", {x, y, z}); }
    void End() override { calls.push_back("end"); }
    void ClearBuffers() override { calls.push_back("clear"); }
    void LoadIdentity() override { calls.push_back("identity"); }
    void Translate(float x, float y, float z) override { Add("translate", {x, y, z}); }
    void Rotate(float a, float x, float y, float z) override { Add("rotate", {a, x, y, z}); }
    void SetViewAngle(float angle) override { Add("angle", {angle}); }

    std::vector<std::string> Of(const std::string& kind) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
        {
            if (call.rfind(kind, 0) == 0) found.push_back(call);
        }
        return found;
    }

    std::vector<std::string> calls;

private:
    void Add(const char* name, std::initializer_list<float> values)
    {
        std::string line = name;
        for (const float value : values)
        {
            char number[32];
            std::snprintf(number, sizeof number, " %.3f", value);
            line += number;
        }
        calls.push_back(line);
    }
};

Recorder DrawScene(const std::string& script)
{
    Recorder recorder;
    VhSceneScript(recorder).Run(script.c_str());
    return recorder;
}
} // namespace

TEST(VhSceneScriptTest, CommandsMapAndDrawAsTheySay)
{
    struct Row
    {
        const char* name;
        std::string script;
        std::string kind;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"the range maps its centre and corner",
         "r -100 -100 0 100 100 100 p 0 0 50 p 100 100 100",
         "vertex",
         {"vertex 0.000 0.000 0.000", "vertex 0.500 0.500 0.500"}},
        {"a line runs from the current point",
         "m 0.1 0.2 0.3 l 0 0 0 l 0.4 0 0",
         "vertex",
         {"vertex 0.100 0.200 0.300", "vertex 0.000 0.000 0.000", "vertex 0.000 0.000 0.000",
          "vertex 0.400 0.000 0.000"}},
        {"a decimal comma counts in a one-letter command",
         "p 0,5 0 0",
         "vertex",
         {"vertex 0.500 0.000 0.000"}},
        {"but not in an OpenGL word",
         "glVertex 0,5 12.9 -2",
         "vertex",
         {"vertex 0.000 12.000 -2.000"}},
        {"OpenGL vertices are not mapped",
         "r 0 0 0 10 10 10 glVertex 1 2 3",
         "vertex",
         {"vertex 1.000 2.000 3.000"}},
        {"alpha waits for the next colour",
         "c 255 0 0 o 128 l 1 1 1 c 0 0 255",
         "colour",
         {"colour 0.000 0.000 0.000 1.000", "colour 1.000 0.000 0.000 1.000",
          "colour 0.000 0.000 1.000 0.502"}},
        {"each triangle corner takes its colour",
         "t 255 0 0 0 0 0 0 255 0 0.5 0 0 0 0 255 0 0.5 0",
         "colour",
         {"colour 0.000 0.000 0.000 1.000", "colour 1.000 0.000 0.000 1.000",
          "colour 0.000 1.000 0.000 1.000", "colour 0.000 0.000 1.000 1.000"}},
        {"a quad has four corners",
         "q 0 0 0 1 1 1 0 0 0 2 2 2 0 0 0 3 3 3 0 0 0 4 4 4",
         "begin",
         {"begin quads"}},
        {"a comment ends at its line break",
         "#p 1 1 1\np 0 0 0",
         "vertex",
         {"vertex 0.000 0.000 0.000"}},
        {"missing numbers read 0", "p 0.25", "vertex", {"vertex 0.250 0.000 0.000"}},
        {"the view angle", "z 20", "angle", {"angle 20.000"}},
        {"OpenGL words",
         "glClear glLoadIdentity glTranslate 1 2 3 glRotate 90 0 0 1 glColor 1 0 0",
         "",
         {"colour 0.000 0.000 0.000 1.000", "clear", "identity", "translate 1.000 2.000 3.000",
          "rotate 90.000 0.000 0.000 1.000", "colour 1.000 0.000 0.000 1.000"}},
        {"unknown words skip only themselves",
         "bogus glBogus p 0 0 0",
         "vertex",
         {"vertex 0.000 0.000 0.000"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DrawScene(row.script).Of(row.kind), row.expected);
    }
}

TEST(VhSceneScriptTest, AnIncludeRunsWithItsOwnState)
{
    const std::filesystem::path inner = VhTestFolder() / "inner.txt";
    VhWriteTestFile(inner, "r 0 0 0 10 10 10 c 0 255 0 m 5 5 5");
    const Recorder recorder =
        DrawScene("c 255 0 0 m 0 0 0 x " + inner.string() + " l 0.5 0 0 o 51 c 0 0 0");
    EXPECT_EQ(recorder.Of("colour"), (std::vector<std::string>{"colour 0.000 0.000 0.000 1.000",
                                                               "colour 1.000 0.000 0.000 1.000",
                                                               "colour 0.000 0.000 0.000 1.000",
                                                               "colour 0.000 1.000 0.000 1.000",
                                                               "colour 0.000 0.000 0.000 0.200"}));
    EXPECT_EQ(recorder.Of("vertex"),
              (std::vector<std::string>{"vertex 0.000 0.000 0.000", "vertex 0.500 0.000 0.000"}))
        << "the includer's range and current point stay";
}

TEST(VhSceneScriptTest, IncludesAreBounded)
{
    const std::filesystem::path folder = VhTestFolder();
    VhWriteTestFile(folder / "self.txt", "p 0 0 0 x " + (folder / "self.txt").string());
    VhWriteTestFile(folder / "a.txt", "p 0 0 0 x " + (folder / "b.txt").string());
    VhWriteTestFile(folder / "b.txt", "p 0 0 0 x " + (folder / "a.txt").string());
    for (int i = 0; i < 20; ++i)
    {
        VhWriteTestFile(folder / ("chain" + std::to_string(i) + ".txt"),
                        "p 0 0 0 x " +
                            (folder / ("chain" + std::to_string(i + 1) + ".txt")).string());
    }
    struct Row
    {
        const char* name;
        std::string script;
        size_t points;
    };
    const Row rows[] = {
        {"a file including itself runs once", "x " + (folder / "self.txt").string(), 1},
        {"two files including each other run once each", "x " + (folder / "a.txt").string(), 2},
        {"a chain stops at the depth limit", "x " + (folder / "chain0.txt").string(),
         size_t(VhSceneScript::kMaxIncludeDepth)},
        {"a folder is skipped", "x " + folder.string() + " p 0 0 0", 1},
        {"a missing file is skipped", "x " + (folder / "none.txt").string() + " p 0 0 0", 1},
        {"a device is skipped", "x /dev/zero p 0 0 0", 1},
        {"a path at the end is skipped", "p 0 0 0 x", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DrawScene(row.script).Of("begin points").size(), row.points);
    }
}
