/*
 * Draws a cloud of coloured points through one OpenGL display list and turns it with the mouse.
 * New points, a new point size and the engine's messages recompile the list and repaint at once,
 * while dragging, zooming and the spin timer change only the rotation or the camera distance and
 * replay the list. Compiling is put off while the view is off screen, and the next paint catches
 * up. A view gets its list name at its first paint; until then rebuilding does nothing. The
 * rotation step of the last drag doubles as the step that the timer repeats.
 */
#include "Vhwx3DColorPane.h"

#include "VhSceneScript.h"
#include "VhScriptTokens.h"

#include <wx/dcclient.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>
#include <cmath>
#include <numbers>

namespace
{
// Display-list names reserved once for all views; views take them in turn.
constexpr int kPoolSize = 4;
// Zero means that no names are reserved yet, as OpenGL never gives out list name 0.
GLuint gFirstList = 0;
int gNextList = 0;

// The view's messages, which have no names in the engine's table.
enum : int32_t
{
    kHidePoints = 3018,
    kLargerPoints = 4440,
    kSmallerPoints = 4441,
    kColourMode = 4442,
    kToggleCube = 4443,
    kMarkerMessage = 4444,
    kSceneScript = 4445,
    kDrawMode = 4447
};

// A release less than 150 ms after the last drag step sets the view spinning; the spin ends once
// 60 seconds have passed since that step.
constexpr int64_t kSpinAfterDragMs = 150;
constexpr int64_t kSpinForMs = 60000;
constexpr int kSpinPeriodMs = 50;

wxGLAttributes DefaultAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().Defaults().EndList();
    return attributes;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Putting the bits together by shifts makes the result independent of the host's byte order and of
// alignment: 00 00 80 3F gives 0x3F800000, which is 1.0.
float LittleEndianFloat(const unsigned char* bytes)
{
    const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
    return std::bit_cast<float>(bits);
}

// Odd lengths and other characters than hexadecimal digits give no bytes.
bool DecodeHex(const VhString& text, std::vector<unsigned char>& bytes)
{
    const int32_t length = text.Length();
    if (length % 2 != 0) return false;
    const char* digits = text.CStr();
    bytes.resize(size_t(length / 2));
    for (int32_t i = 0; i < length; i += 2)
    {
        const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
        // A bad digit can leave the vector partly filled, so a caller has to go by the result and
        // not by the vector's size.
        if (high < 0 || low < 0) return false;
        bytes[size_t(i / 2)] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

// Larger clouds get smaller points: 500 points give 3.0, 501 give 2.0 and 4001 give about 1.33.
float AutomaticPointSize(size_t count)
{
    return count > 4000 ? 2.0f / 1.5f : count > 500 ? 2.0f : 3.0f;
}

void SolidBox(float cx, float cy, float cz, float edge)
{
    const float h = edge / 2.0f;
    const float x0 = cx - h, x1 = cx + h, y0 = cy - h, y1 = cy + h, z0 = cz - h, z1 = cz + h;
    struct Face
    {
        float normal[3];
        float corners[4][3];
    };
    // Corners run counterclockwise as seen from outside the box. Render culls back faces, so a
    // face listed the other way round would vanish.
    const Face faces[] = {
        {{-1, 0, 0}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}},
        {{1, 0, 0}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}},
        {{0, 1, 0}, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}},
        {{0, -1, 0}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}},
        {{0, 0, 1}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}},
        {{0, 0, -1}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}},
    };
    glBegin(GL_QUADS);
    for (const Face& face : faces)
    {
        glNormal3fv(face.normal);
        for (const auto& corner : face.corners)
        {
            glTexCoord2f(0.0f, 0.0f);
            glVertex3fv(corner);
        }
    }
    glEnd();
}

// Builds the ball from bands of latitude, each one a quad strip around the y axis. With n = 40 a
// step is 9 degrees, with n = 10 it is 36.
void Sphere(float cx, float cy, float cz, float r, int n)
{
    r = std::max(r, 0.001f);
    n = std::max(n, 4);
    const double step = 2.0 * std::numbers::pi / n;
    for (int i = 0; i <= n / 2; ++i)
    {
        const double phi0 = i * step - std::numbers::pi / 2,
                     phi1 = (i + 1) * step - std::numbers::pi / 2;
        glBegin(GL_QUAD_STRIP);
        // The last column repeats the first at a full turn, which closes the ring.
        for (int j = 0; j <= n; ++j)
        {
            const double lambda = j * step;
            for (const auto& [phi, t] :
                 {std::pair{phi0, 2.0 * i / n}, std::pair{phi1, (2.0 * i + 2) / n}})
            {
                // On a sphere the unit normal is also the direction from the centre, so the same
                // three numbers serve for the lighting and, scaled by r, for the position.
                const float normal[3] = {float(std::cos(phi) * std::cos(lambda)),
                                         float(std::sin(phi)),
                                         float(std::cos(phi) * std::sin(lambda))};
                glNormal3fv(normal);
                glTexCoord2f(float(double(j) / n), float(t));
                glVertex3f(cx + r * normal[0], cy + r * normal[1], cz + r * normal[2]);
            }
        }
        glEnd();
    }
}

// Scene scripts drawn with OpenGL into the view's list.
class VhGLSceneCanvas : public VhSceneCanvas
{
public:
    explicit VhGLSceneCanvas(Vhwx3DColorPane& view) : m_View(view) {}

    void Colour(float r, float g, float b, float a) override { glColor4f(r, g, b, a); }
    void Begin(Primitive primitive) override
    {
        // Indexed by VhSceneCanvas::Primitive, so the order must stay that of the enumeration.
        static const GLenum kModes[] = {GL_LINES, GL_POINTS, GL_TRIANGLES, GL_QUADS};
        glBegin(kModes[primitive]);
    }
    void Vertex(float x, float y, float z) override { glVertex3f(x, y, z); }
    void End() override { glEnd(); }
    void ClearBuffers() override { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
    void LoadIdentity() override { glLoadIdentity(); }
    void Translate(float x, float y, float z) override { glTranslatef(x, y, z); }
    void Rotate(float angle, float x, float y, float z) override { glRotatef(angle, x, y, z); }
    // The angle goes to the view as soon as the script runs and is not recorded in the list,
    // unlike the OpenGL calls above.
    void SetViewAngle(float angle) override { m_View.SetViewAngle(angle); }

private:
    Vhwx3DColorPane& m_View;
};

// The leading number of the next token; false when there is none.
template <class T> bool ReadNumber(VhScriptTokens& tokens, T& value)
{
    VhString token;
    if (!tokens.Next(token)) return false;
    const char* first = token.CStr();
    const char* last = first + token.Length();
    if (first < last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ptr != first && result.ec == std::errc();
}
} // namespace

Vhwx3DColorPane::Vhwx3DColorPane(wxWindow* parent, int id, const wxSize& size, int32_t engineHandle)
    : wxGLCanvas(parent, DefaultAttributes(), id, wxDefaultPosition, size,
                 wxSUNKEN_BORDER | wxFULL_REPAINT_ON_RESIZE, "GLCanvas"),
      VhwxCommObject(engineHandle), m_SpinTimer(this),
      m_Clock(
          []
          {
              return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
          })
{
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { OnSize(event); });
    // Render clears the whole area itself, so erasing the background first would only add flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnSpinTimer(event); });
    for (const wxEventTypeTag<wxMouseEvent>& type :
         std::initializer_list<wxEventTypeTag<wxMouseEvent>>{
             wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN,
             wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK,
             wxEVT_RIGHT_DCLICK, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, [this](wxMouseEvent& event) { OnMouse(event); });
}

// Made when first needed: each context costs start-up time, and most of the main window's panes
// are never shown.
wxGLContext* Vhwx3DColorPane::GetContext()
{
    if (!m_Context) m_Context = std::make_unique<wxGLContext>(this);
    return m_Context.get();
}

Vhwx3DColorPane::~Vhwx3DColorPane()
{
    m_SpinTimer.Stop();
}

void Vhwx3DColorPane::Release()
{
    // Gives back references only down to the last one, which stays until the parent window
    // destroys the view.
    if (GetRefCount() > 1) VhwxCommObject::Release();
}

// Update makes the repaint happen before this returns, instead of at a later pass of the event
// loop.
void Vhwx3DColorPane::Changed()
{
    RebuildList();
    Refresh(true);
    Update();
}

bool Vhwx3DColorPane::ReadMarker(const VhString& text)
{
    VhScriptTokens tokens(text);
    int on = 0;
    double position[3];
    // Everything is read into locals first, so a malformed message leaves both the marker and its
    // flag as they were. The three coordinates are needed even when the marker is switched off:
    // "0" alone is refused, "0 0 0 0" is accepted.
    if (!ReadNumber(tokens, on)) return false;
    for (double& value : position)
    {
        if (!ReadNumber(tokens, value)) return false;
    }
    m_Flags = on ? m_Flags | kMarker : m_Flags & ~kMarker;
    for (int i = 0; i < 3; ++i)
        m_Marker[i] = float(position[i]);
    return true;
}

int32_t Vhwx3DColorPane::HandleMessage(const VhCommMessage& message)
{
    if (IsBeingDeleted()) return 0;
    const int32_t value1 = message.GetValue1();
    switch (message.GetCommand())
    {
    case kHidePoints:
    {
        // Each message replaces the whole set: "3 7" hides points 3 and 7 alone, and an empty text
        // shows all of them again.
        m_Hidden.clear();
        const VhString text = message.GetText();
        const char* pieces = text.CStr();
        // Blank-separated pieces; an empty one between two blanks is index 0.
        for (int32_t start = 0; !text.IsEmpty();)
        {
            const char* blank = std::strchr(pieces + start, ' ');
            const int32_t end = blank ? int32_t(blank - pieces) : text.Length();
            m_Hidden.push_back(VhString(pieces + start, end - start).ToLong());
            if (!blank) break;
            start = end + 1;
        }
        break;
    }
    case kLargerPoints:
        m_PointSize *= 1.5f;
        break;
    case kSmallerPoints:
        // The lower bound keeps the size from falling under about 0.067. It has to stay above 0,
        // because 0 or less asks for the automatic size.
        m_PointSize = std::max(m_PointSize, 0.1f) / 1.5f;
        break;
    case kColourMode:
        // A value of 0 moves on to the next mode: 0 becomes 1, then 2, 3 and 1 again. Other values
        // are taken as they are.
        m_ColourMode = value1 != 0 ? value1 : m_ColourMode % 3 + 1;
        break;
    case kToggleCube:
        m_Flags ^= kWireCube;
        break;
    case kMarkerMessage:
        // Nothing has changed, so the rebuild and repaint below are skipped.
        if (!ReadMarker(message.GetText())) return 0;
        break;
    case kSceneScript:
        m_Script = message.GetText();
        break;
    case kDrawMode:
        m_DrawMode = value1 != 0 ? value1 : m_DrawMode % 3 + 1;
        break;
    default:
        return 0;
    }
    Changed();
    return 0;
}

// Does not rebuild the list: the flags show after the next rebuild, the angle at the next paint.
void Vhwx3DColorPane::SetViewOptions(int flags, double viewAngle)
{
    m_Flags = flags;
    if (viewAngle > 0.0) m_ViewAngle = float(viewAngle);
}

void Vhwx3DColorPane::SetPointSize(float size)
{
    m_PointSize = size;
    Changed();
}

void Vhwx3DColorPane::SetPoints(const VhString& data)
{
    m_Points.clear();
    std::vector<unsigned char> bytes;
    if (DecodeHex(data, bytes))
    {
        // A record is 24 bytes or 48 digits. An incomplete record at the end is dropped, and text
        // that cannot be decoded leaves the cloud empty.
        m_Points.resize(bytes.size() / 24);
        for (size_t i = 0; i < m_Points.size(); ++i)
        {
            const unsigned char* record = bytes.data() + 24 * i;
            m_Points[i] = {LittleEndianFloat(record),      LittleEndianFloat(record + 4),
                           LittleEndianFloat(record + 8),  LittleEndianFloat(record + 12),
                           LittleEndianFloat(record + 16), LittleEndianFloat(record + 20)};
        }
    }
    // The size chosen here is kept, so a later cloud of another size does not get a new automatic
    // one.
    if (m_PointSize <= 0.0f && !m_Points.empty()) m_PointSize = AutomaticPointSize(m_Points.size());
    Changed();
}

void Vhwx3DColorPane::DrawDecorations()
{
    if (m_Flags & kWireCube)
    {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        // Gives the twelve edges, four along each axis. For axis 0 an edge runs from (-0.5, a, b)
        // to (0.5, a, b), and the remainders by 3 pick the two other axes.
        for (int axis = 0; axis < 3; ++axis)
        {
            for (const float a : {-0.5f, 0.5f})
            {
                for (const float b : {-0.5f, 0.5f})
                {
                    float from[3], to[3];
                    from[axis] = -0.5f;
                    to[axis] = 0.5f;
                    from[(axis + 1) % 3] = to[(axis + 1) % 3] = a;
                    from[(axis + 2) % 3] = to[(axis + 2) % 3] = b;
                    glVertex3fv(from);
                    glVertex3fv(to);
                }
            }
        }
        glEnd();
    }
    if (m_Flags & kGridLines)
    {
        // The half-transparent white relies on the blending that Render switches on.
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        glBegin(GL_LINES);
        // Nine pairs of a and b with a line along each axis make 27 lines, which split the cube
        // into eight cells.
        for (const float a : {-0.5f, 0.0f, 0.5f})
        {
            for (const float b : {-0.5f, 0.0f, 0.5f})
            {
                glVertex3f(a, b, -0.5f);
                glVertex3f(a, b, 0.5f);
                glVertex3f(a, -0.5f, b);
                glVertex3f(a, 0.5f, b);
                glVertex3f(-0.5f, a, b);
                glVertex3f(0.5f, a, b);
            }
        }
        glEnd();
    }
    if (m_Flags & kMarker)
    {
        // The marker is used as sent, in coordinates centred on the cube from -0.5 to 0.5, whereas
        // DrawPoints shifts its points from 0..1. Each arm reaches 0.05 from the centre.
        const float x = m_Marker[0], y = m_Marker[1], z = m_Marker[2];
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3f(x - 0.05f, y, z);
        glVertex3f(x + 0.05f, y, z);
        glVertex3f(x, y - 0.05f, z);
        glVertex3f(x, y + 0.05f, z);
        glVertex3f(x, y, z - 0.05f);
        glVertex3f(x, y, z + 0.05f);
        glEnd();
    }
}

void Vhwx3DColorPane::DrawPoints()
{
    const size_t count = m_Points.size();
    // Picks spheres for up to 10000 points and the cheaper boxes above that. The choice is stored,
    // so later clouds keep it until a message changes the mode.
    if (m_DrawMode == 0 && count > 0) m_DrawMode = count <= 10000 ? 3 : 2;
    if (m_PointSize <= 0.0f && count > 0) m_PointSize = AutomaticPointSize(count);
    // Modes 0 and 3 draw lit points in their own colours; mode 1 draws them unlit in black and
    // mode 2 unlit in colour. GL_COLOR_MATERIAL is needed because lighting otherwise ignores
    // glColor.
    if (m_ColourMode == 0 || m_ColourMode == 3)
    {
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
    }
    glColor3f(0.0f, 0.0f, 0.0f);
    const int segments = count < 200 ? 40 : 10;
    if (m_DrawMode == 1) glPointSize(m_PointSize * 10.0f);
    for (size_t i = 0; i < count; ++i)
    {
        // Hidden points are searched one by one for each point, a cost paid when the list is
        // compiled and not at every turn. Indexes count from 0 in the order of SetPoints.
        if (std::find(m_Hidden.begin(), m_Hidden.end(), int32_t(i)) != m_Hidden.end()) continue;
        const Point& p = m_Points[i];
        if (m_ColourMode != 1) glColor3f(p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f);
        // Moves the unit cube's centre to the origin, around which the view rotates.
        const float x = p.x - 0.5f, y = p.y - 0.5f, z = p.z - 0.5f;
        if (m_DrawMode == 1)
        {
            glBegin(GL_POINTS);
            glVertex3f(x, y, z);
            glEnd();
        }
        else if (m_DrawMode == 2)
        {
            // A size of 3 gives a box with an edge of 0.06, as wide as the sphere of radius 0.03
            // in mode 3. Mode 1 gives 30 pixels, whatever the zoom.
            SolidBox(x, y, z, m_PointSize * 0.02f);
        }
        else if (m_DrawMode == 3)
        {
            Sphere(x, y, z, m_PointSize * 0.01f, segments);
        }
    }
    // The scene script drawn next, and the decorations at the following replay, need their plain
    // colours without lighting.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
}

void Vhwx3DColorPane::RebuildList()
{
    if (m_List == kNoList) return;
    // IsShownOnScreen is asked first, so a hidden view does not create its context merely because
    // its data changed.
    if (!IsShownOnScreen() || !GetContext()->IsOK())
    {
        m_ListStale = true;
        return;
    }
    SetCurrent(*m_Context);
    m_ListStale = false;
    // GL_COMPILE records the calls without running them. State changes, clears and matrix calls of
    // the script therefore act at each glCallList, on top of what Render has set up by then.
    glNewList(m_List, GL_COMPILE);
    DrawDecorations();
    DrawPoints();
    VhGLSceneCanvas canvas(*this);
    VhSceneScript(canvas).Run(m_Script);
    DrawExtra();
    glEndList();
}

void Vhwx3DColorPane::Render()
{
    if (!GetContext()->IsOK()) return;
    SetCurrent(*m_Context);
    const wxSize size = GetClientSize();
    glViewport(0, 0, size.x, size.y);
    if (m_List == kNoList)
    {
        if (gFirstList == 0) gFirstList = glGenLists(kPoolSize);
        // The fifth view gets the first name again. Each context is created without sharing, so
        // equal names in two views stand for different lists.
        m_List = gFirstList + unsigned(gNextList++ % kPoolSize);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_DITHER);
        glShadeModel(GL_SMOOTH);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
        glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_ListStale = true;
    }
    // Has to come before the projection is set, because running the scene script may change the
    // view angle used there.
    if (m_ListStale) RebuildList();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_ViewAngle, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat modelAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat lightPosition[] = {1.0f, 1.0f, 6.0f, 0.0f};
    const GLfloat lightDiffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat lightAmbient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat specular[] = {0.4f, 0.4f, 0.4f, 1.0f};
    const GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    // A light position is transformed by the current matrix. Set under the identity matrix, the
    // light stays fixed to the viewer while the cube turns; the last component of 0 makes it a
    // direction instead of a place.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, black);
    glClearColor(192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // OpenGL applies the last matrix first: points are rotated around the cube's centre and only
    // then moved away from the eye. In the other order the cube would swing around the viewer.
    glTranslatef(0.0f, 0.0f, m_CameraDistance);
    GLfloat rotation[16];
    QuaternionToMatrix(m_Rotation, rotation);
    glMultMatrixf(rotation);
    glCallList(m_List);
    glFlush();
    SwapBuffers();
}

void Vhwx3DColorPane::OnPaint(wxPaintEvent&)
{
    // The toolkit needs a paint DC in every paint handler to mark the area as painted, though
    // nothing is drawn through it.
    wxPaintDC dc(this);
    Render();
}

void Vhwx3DColorPane::OnSize(wxSizeEvent& event)
{
    if (IsShownOnScreen() && GetContext()->IsOK())
    {
        SetCurrent(*m_Context);
        const wxSize size = GetClientSize();
        glViewport(0, 0, size.x, size.y);
    }
    // Lets the toolkit's own size handling run as well.
    event.Skip();
}

void Vhwx3DColorPane::OnMouse(wxMouseEvent& event)
{
    const wxSize size = GetClientSize();
    const float w = float(size.x), h = float(size.y);
    const int x = event.GetX(), y = event.GetY();
    if (event.RightIsDown() || event.ControlDown())
    {
        // Dragging down by a tenth of the height adds 1 to the distance, so -5 becomes -4 and the
        // cube comes nearer.
        if (h > 0.0f) m_CameraDistance -= float(m_LastY - y) * 10.0f / h;
        Refresh(false);
    }
    else if (event.Dragging() && w > 0.0f && h > 0.0f)
    {
        m_SpinTimer.Stop();
        // Maps pixels to -1..1 with y pointing up: in a 200 by 100 window, the pixel (150, 25)
        // becomes (0.5, 0.5).
        m_SpinStep = TrackballRotation((2.0f * m_LastX - w) / w, (h - 2.0f * m_LastY) / h,
                                       (2.0f * x - w) / w, (h - 2.0f * y) / h);
        m_Rotation = AddQuaternions(m_SpinStep, m_Rotation);
        Refresh(false);
        m_LastDrag = m_Clock();
    }
    else if (event.ButtonDown())
    {
        m_SpinTimer.Stop();
        // Clearing the step means that a click without a drag stops a spin and does not start it
        // again.
        m_SpinStep.x = m_SpinStep.y = m_SpinStep.z = 0.0f;
    }
    else if (event.ButtonUp())
    {
        const bool turning = m_SpinStep.x != 0.0f || m_SpinStep.y != 0.0f || m_SpinStep.z != 0.0f;
        // Holding the pointer still before letting go leaves the cube at rest: a release 100 ms
        // after the last step spins it, one after 200 ms does not.
        if (turning && m_Clock() - m_LastDrag < kSpinAfterDragMs)
            m_SpinTimer.Start(kSpinPeriodMs, wxTIMER_CONTINUOUS);
    }
    // Kept up to date by every mouse event, moves without a button included, so that a drag starts
    // from where the pointer is and not with a jump.
    m_LastX = x;
    m_LastY = y;
}

void Vhwx3DColorPane::OnSpinTimer(wxTimerEvent&)
{
    // The tick that stops the timer still turns the cube by one last step.
    if (m_Clock() - m_LastDrag > kSpinForMs) m_SpinTimer.Stop();
    m_Rotation = AddQuaternions(m_SpinStep, m_Rotation);
    Refresh(false);
}
