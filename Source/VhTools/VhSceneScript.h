#pragma once

#include "VhString.h"

#include <cstdint>
#include <set>
#include <string>

class VhScriptTokens;

// What a 3D scene script draws with, in the terms of OpenGL's immediate mode. Every operation does
// nothing here, so a canvas overrides only what it shows.
class VhSceneCanvas
{
public:
    enum Primitive
    {
        kLines,
        kPoints,
        kTriangles,
        kQuads
    };

    virtual ~VhSceneCanvas() = default;
    virtual void Colour(float, float, float, float) {}
    virtual void Begin(Primitive) {}
    virtual void Vertex(float, float, float) {}
    virtual void End() {}
    virtual void ClearBuffers() {}
    virtual void LoadIdentity() {}
    virtual void Translate(float, float, float) {}
    virtual void Rotate(float, float, float, float) {}
    // The vertical field of view in degrees for the next paint.
    virtual void SetViewAngle(float) {}
};

// Runs 3D scene scripts: lines, points, triangles and quads of a value range mapped into the unit
// cube, raw OpenGL words, and included script files.
class VhSceneScript
{
public:
    // Includes nest at most this deep.
    static constexpr int32_t kMaxIncludeDepth = 16;

    explicit VhSceneScript(VhSceneCanvas& canvas) : m_Canvas(canvas) {}
    virtual ~VhSceneScript() = default;

    // Runs the script with a fresh reader state.
    void Run(const VhString& script);
    // Runs one OpenGL word with its numbers read from the tokens after the position; a word that
    // is none does nothing.
    void RunGLCommand(const VhString& word, VhScriptTokens& tokens);

protected:
    // The text of an included file; false when it is not a readable regular file.
    virtual bool ReadInclude(const std::string& path, VhString& text);

private:
    void Include(const VhString& path);

    VhSceneCanvas& m_Canvas;
    int32_t m_Depth = 0;
    // Files being included, so that a file including itself is skipped.
    std::set<std::string> m_Active;
};

// A one-letter command's number: the first ',' is the decimal point.
double VhSceneReal(const VhString& token);
