#include "../VhTools/VhGraphScriptWords.h"
#include "VhICCProfilerWindowTestTools.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const GraphsFogra = "/usr/share/color/icc/FOGRA29L.ti3";
constexpr int32_t GraphsLoadRef = 4121;
constexpr int32_t GraphsLoadMeas = 4123;
constexpr int32_t GraphsGCR = 4125;
constexpr int32_t GraphsKStart = 4126;
constexpr int32_t GraphsKPoint = 4128;
constexpr int32_t GraphsPerceptual = 4145;
constexpr int32_t GraphsOption = 4146;
constexpr int32_t GraphsChroma = 4149;
constexpr int32_t BlackGraph = 4154;
constexpr int32_t CompressionGraph = 4155;

std::vector<std::string> GraphLines(const std::string& script)
{
    std::vector<std::string> lines;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The words of a line after its command.
std::vector<double> GraphNumbers(const std::string& line)
{
    return NumbersOf(line.substr(line.find(' ') + 1));
}

class VhICCProfilerWindowGraphsTest : public VhICCProfilerWindowTest
{
protected:
    // The last graph of that command: "clear", the script, "show" in this order.
    std::string Graph(int32_t command)
    {
        std::vector<std::string> texts;
        for (const auto& message : ui.WithCommand(command))
            texts.push_back(message.text);
        EXPECT_GE(texts.size(), 3u);
        if (texts.size() < 3) return std::string();
        EXPECT_EQ(texts[texts.size() - 3], "clear");
        EXPECT_EQ(texts.back(), "show");
        const std::string script = texts[texts.size() - 2];
        // Every word of the script is one the graph pane reads.
        const VhGraphWords words = VhReadGraphWords(script, VhGraphReader::Pane);
        EXPECT_TRUE(words.skipped.empty()) << words.skipped.front();
        return script;
    }
    std::string BlackGraphAfter(const char* generation, int32_t exceptions = 0)
    {
        Send(GraphsGCR, 0, generation);
        Send(GraphsOption, 5, "", exceptions);
        ui.messages.clear();
        Send(GraphsKPoint, 0, "");
        return Graph(BlackGraph);
    }
};

// The curve of each ink: its colour line and the lines that follow it.
std::vector<std::vector<std::string>> InkCurves(const std::vector<std::string>& lines)
{
    std::vector<std::vector<std::string>> curves;
    for (const std::string& line : lines)
    {
        if (line.rfind("c ", 0) == 0)
            curves.emplace_back();
        else if (!curves.empty())
            curves.back().push_back(line);
    }
    return curves;
}
} // namespace

TEST_F(VhICCProfilerWindowGraphsTest, BlackGenerationCurvesFollowTheBlackGeneration)
{
    Send(GraphsLoadRef, 0, GraphsFogra);
    struct Row
    {
        const char* generation;
        // Lines after each of the three chromatic inks' colour and after black's.
        size_t chromaticLines;
        size_t blackLines;
    };
    const Row rows[] = {{"MinK", 3, 3}, {"MaxK", 102, 4}, {"GCRSmooth", 101, 101}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.generation);
        const auto curves = InkCurves(GraphLines(BlackGraphAfter(row.generation)));
        ASSERT_EQ(curves.size(), 4u);
        for (size_t ink = 0; ink < 4; ++ink)
        {
            SCOPED_TRACE(ink);
            const auto& curve = curves[ink];
            ASSERT_EQ(curve.size(), ink < 3 ? row.chromaticLines : row.blackLines);
            const std::vector<double> end = GraphNumbers(curve.back());
            ASSERT_EQ(end.size(), 2u);
            EXPECT_EQ(end[0], 1.0);
            EXPECT_GE(end[1], 0.0);
            EXPECT_LE(end[1], 1.0);
            const std::string first = curve.front();
            EXPECT_TRUE(first == "m 0 0" || first == "m 0.000000 0.000000") << first;
            if (std::string(row.generation) == "MinK")
            {
                // Flat from 0.8 on, black held at 0 until there.
                const std::string knee =
                    ink < 3 ? "l .8 " + curve.back().substr(4) : std::string("l 0.8 0");
                EXPECT_EQ(curve[1], knee);
            }
        }
        // Every generation but the one that keeps black out ends the black curve with ink.
        if (std::string(row.generation) != "MinK")
        {
            EXPECT_GT(GraphNumbers(curves[3].back())[1], 0.0);
        }
    }
}

TEST_F(VhICCProfilerWindowGraphsTest, ABlackStartOf90KneesAtTheLimit)
{
    Send(GraphsLoadRef, 0, GraphsFogra);
    Send(GraphsKStart, 90);
    const auto curves = InkCurves(GraphLines(BlackGraphAfter("MaxK")));
    ASSERT_EQ(curves.size(), 4u);
    ASSERT_EQ(curves[3].size(), 4u);
    EXPECT_EQ(curves[3][1], "l 0.800000 0");
    EXPECT_EQ(curves[3][2].substr(0, 5), "l .8 ");
    // A chromatic ink at its full amount y knees at min(0.9 y, 0.8).
    for (size_t ink = 0; ink < 3; ++ink)
    {
        const double y = GraphNumbers(curves[ink].back())[1];
        const double knee = std::min(0.9 * y, 0.8);
        if (knee <= 0.0) continue;
        // The curve is sampled by its parameter, so the knee lies between two samples.
        double nearest = 1.0;
        for (const std::string& line : curves[ink])
        {
            const std::vector<double> point = GraphNumbers(line);
            if (point.size() == 2)
                nearest = std::min(nearest, std::hypot(point[0] - knee, point[1] - knee));
        }
        EXPECT_LT(nearest, 0.02) << ink;
    }
}

TEST_F(VhICCProfilerWindowGraphsTest, ExceptionBitsAddTheirMarks)
{
    Send(GraphsLoadRef, 0, GraphsFogra);
    std::string diagonal = "c 0 0 0 \nps .5\n";
    for (int k = 0; k <= 50; ++k)
    {
        char point[64];
        std::snprintf(point, sizeof point, "p %f %f\n", k / 50.0, k / 50.0);
        diagonal += point;
    }
    const std::string paper = "c 0 0 0 \nps 3\np .999 .999\n";
    struct Row
    {
        int32_t bits;
        std::string tail;
    };
    const Row rows[] = {{1, paper}, {4, diagonal}, {5, paper + diagonal}};
    const std::string plain = BlackGraphAfter("GCRSmooth", 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.bits);
        EXPECT_EQ(BlackGraphAfter("GCRSmooth", row.bits), plain + row.tail);
    }
}

TEST_F(VhICCProfilerWindowGraphsTest, WithoutUsableDataTheBlackGraphIsEmpty)
{
    const std::string rgb = (VhTestFolder() / "rgb.ti3").string();
    VhWriteTestFile(rgb, "CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
                         "SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                         "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 5 0 0\n2 255 255 255 95 0 0\n"
                         "END_DATA\n");
    const std::string twoLab = (VhTestFolder() / "two.ti3").string();
    VhWriteTestFile(twoLab, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
                            "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\n"
                            "BEGIN_DATA\n1 95 0 -2\n2 20 0 0\nEND_DATA\n");
    struct Row
    {
        const char* name;
        std::string reference;
        std::string measurement; // empty: none loaded apart
    };
    const Row rows[] = {{"RGB data", rgb, ""}, {"unequal patch counts", GraphsFogra, twoLab}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(GraphsLoadRef, 0, row.reference);
        if (!row.measurement.empty()) Send(GraphsLoadMeas, 0, row.measurement);
        ui.messages.clear();
        Send(GraphsKPoint, 0, "");
        EXPECT_EQ(Graph(BlackGraph), "");
    }
}

TEST_F(VhICCProfilerWindowGraphsTest, CompressionGraphFollowsChoiceAndChroma)
{
    const auto compression = [this](int32_t choice, int32_t chroma)
    {
        Send(GraphsPerceptual, choice);
        Send(GraphsChroma, chroma);
        ui.messages.clear();
        Send(12196);
        return Graph(CompressionGraph);
    };
    const std::string plain = compression(0, 0);
    const auto lines = GraphLines(plain);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "o 255");
    EXPECT_EQ(lines[1], "clear");
    EXPECT_EQ(lines[2], "r -139 -22 112 105");
    // The reference gamut and the gray axis with 21 dots.
    EXPECT_NE(plain.find("\npoly 4 -2 15 -60 50 -10 85 60 60\n"), std::string::npos);
    EXPECT_NE(plain.find("\nm -2 15\n l -10 85\n"), std::string::npos);
    int dots = 0;
    for (const std::string& line : lines)
        if (line.rfind("p ", 0) == 0)
        {
            ++dots;
            // Perceptual without compression draws the gray axis neutral.
            EXPECT_EQ(GraphNumbers(line)[0], 0.0) << line;
        }
    EXPECT_EQ(dots, 21);

    EXPECT_EQ(compression(14, 0), plain);

    const auto rendered = [](const std::string& script)
    {
        for (const std::string& line : GraphLines(script))
            if (line.rfind("poly 4 ", 0) == 0) return GraphNumbers(line);
        return std::vector<double>();
    };
    const std::vector<double> before = rendered(plain);
    const std::vector<double> after = rendered(compression(0, 20));
    ASSERT_EQ(before.size(), 9u);
    ASSERT_EQ(after.size(), 9u);
    // (a*, L*) pairs in the order black, colour 2, white, colour 3 after the count.
    for (const size_t at : {1u, 5u, 2u, 6u, 4u, 8u})
        EXPECT_EQ(after[at], before[at]) << at;
    for (const size_t at : {3u, 7u})
        EXPECT_NEAR(after[at], 1.1 * before[at], 0.1) << at;
}
