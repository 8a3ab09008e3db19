#include "VhSceneScript.h"

#include "VhScriptTokens.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Scene files are hull wire frames of some megabytes at most.
constexpr std::uintmax_t kMaxIncludeBytes = 64u << 20;

struct Reader
{
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float point[3] = {0.0f, 0.0f, 0.0f};
    float minimum[3] = {-0.5f, -0.5f, -0.5f};
    float maximum[3] = {0.5f, 0.5f, 0.5f};

    float Map(int axis, float value) const
    {
        return (value - minimum[axis]) / (maximum[axis] - minimum[axis]) - 0.5f;
    }
};

void ReadPoint(VhScriptTokens& tokens, float* out)
{
    for (int i = 0; i < 3; ++i)
    {
        VhString token;
        out[i] = tokens.Next(token) ? static_cast<float>(VhSceneReal(token)) : 0.0f;
    }
}

void Vertex(VhSceneCanvas& canvas, const Reader& reader, const float* p)
{
    canvas.Vertex(reader.Map(0, p[0]), reader.Map(1, p[1]), reader.Map(2, p[2]));
}

// n whole numbers as floats; missing ones are 0.
void ReadGLNumbers(VhScriptTokens& tokens, int n, float* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(tokens.NextInteger());
}
} // namespace

double VhSceneReal(const VhString& token)
{
    VhString copy(token);
    const int32_t comma = copy.Find(",", 0, false);
    if (comma < 0) return VhScriptReal(token);
    copy = copy.Left(comma) + "." + copy.Mid(comma + 1);
    return VhScriptReal(copy);
}

void VhSceneScript::Run(const VhString& script)
{
    Reader reader;
    m_Canvas.Colour(reader.colour[0], reader.colour[1], reader.colour[2], reader.colour[3]);
    VhScriptTokens tokens(script);
    VhString word;
    while (tokens.Next(word))
    {
        if (word.CStr()[0] == '#')
        {
            tokens.SkipLine();
        }
        else if (word == "m")
        {
            ReadPoint(tokens, reader.point);
        }
        else if (word == "o")
        {
            VhString token;
            reader.colour[3] =
                tokens.Next(token) ? static_cast<float>(VhSceneReal(token)) / 255.0f : 0.0f;
        }
        else if (word == "z")
        {
            VhString token;
            m_Canvas.SetViewAngle(tokens.Next(token) ? static_cast<float>(VhSceneReal(token))
                                                     : 0.0f);
        }
        else if (word == "c")
        {
            float rgb[3];
            ReadPoint(tokens, rgb);
            for (int i = 0; i < 3; ++i)
                reader.colour[i] = rgb[i] / 255.0f;
            m_Canvas.Colour(reader.colour[0], reader.colour[1], reader.colour[2], reader.colour[3]);
        }
        else if (word == "l" || word == "p")
        {
            float next[3];
            ReadPoint(tokens, next);
            const bool line = word == "l";
            m_Canvas.Begin(line ? VhSceneCanvas::kLines : VhSceneCanvas::kPoints);
            if (line) Vertex(m_Canvas, reader, reader.point);
            Vertex(m_Canvas, reader, next);
            m_Canvas.End();
            std::copy(next, next + 3, reader.point);
        }
        else if (word == "t" || word == "q")
        {
            const int corners = word == "t" ? 3 : 4;
            m_Canvas.Begin(corners == 3 ? VhSceneCanvas::kTriangles : VhSceneCanvas::kQuads);
            for (int corner = 0; corner < corners; ++corner)
            {
                float rgb[3];
                ReadPoint(tokens, rgb);
                ReadPoint(tokens, reader.point);
                for (int i = 0; i < 3; ++i)
                    reader.colour[i] = rgb[i] / 255.0f;
                m_Canvas.Colour(reader.colour[0], reader.colour[1], reader.colour[2],
                                reader.colour[3]);
                Vertex(m_Canvas, reader, reader.point);
            }
            m_Canvas.End();
        }
        else if (word == "r")
        {
            ReadPoint(tokens, reader.minimum);
            ReadPoint(tokens, reader.maximum);
        }
        else if (word == "x")
        {
            VhString path;
            if (tokens.Next(path)) Include(path);
        }
        else
        {
            RunGLCommand(word, tokens);
        }
    }
}

void VhSceneScript::RunGLCommand(const VhString& word, VhScriptTokens& tokens)
{
    float n[4];
    if (word == "glClear")
    {
        m_Canvas.ClearBuffers();
    }
    else if (word == "glLoadIdentity")
    {
        m_Canvas.LoadIdentity();
    }
    else if (word == "glTranslate")
    {
        ReadGLNumbers(tokens, 3, n);
        m_Canvas.Translate(n[0], n[1], n[2]);
    }
    else if (word == "glBeginLines")
    {
        m_Canvas.Begin(VhSceneCanvas::kLines);
    }
    else if (word == "glBeginPoints")
    {
        m_Canvas.Begin(VhSceneCanvas::kPoints);
    }
    else if (word == "glBeginTriangles")
    {
        m_Canvas.Begin(VhSceneCanvas::kTriangles);
    }
    else if (word == "glBeginQuads")
    {
        m_Canvas.Begin(VhSceneCanvas::kQuads);
    }
    else if (word == "glEnd")
    {
        m_Canvas.End();
    }
    else if (word == "glVertex")
    {
        ReadGLNumbers(tokens, 3, n);
        m_Canvas.Vertex(n[0], n[1], n[2]);
    }
    else if (word == "glColor")
    {
        ReadGLNumbers(tokens, 3, n);
        m_Canvas.Colour(n[0], n[1], n[2], 1.0f);
    }
    else if (word == "glRotate")
    {
        ReadGLNumbers(tokens, 4, n);
        m_Canvas.Rotate(n[0], n[1], n[2], n[3]);
    }
}

bool VhSceneScript::ReadInclude(const std::string& path, VhString& text)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxIncludeBytes) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (file.bad()) return false;
    text = VhString(bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

void VhSceneScript::Include(const VhString& path)
{
    std::error_code error;
    std::string key = std::filesystem::weakly_canonical(path.CStr(), error).string();
    if (error) key = path.CStr();
    if (m_Depth >= kMaxIncludeDepth || m_Active.count(key)) return;
    VhString text;
    if (!ReadInclude(path.CStr(), text)) return;
    ++m_Depth;
    m_Active.insert(key);
    Run(text);
    m_Active.erase(key);
    --m_Depth;
}
