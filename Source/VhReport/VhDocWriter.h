#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <string>
#include <vector>

class VhDocWriter;
class VhDocWriterRecorder;
class VhPixMap;

// Report code mixes this in to draw page headers and footers; only a paging writer calls it.
class VhDocWriterCallback
{
public:
    virtual ~VhDocWriterCallback() = default;
    // page: the 1-based number of the page that starts.
    virtual void BeginPage(VhDocWriter* writer, int32_t page);
    // page: the number of pages finished before the one that ends.
    virtual void EndPage(VhDocWriter* writer, int32_t page);
};

// The one interface every report is written through. Options are texts looked up at the moment
// of use in a stack of layers, so SaveState and RestoreState scope them; a key "Style.<name>.<key>"
// defines a style, and "PDF.", "HTML.", "Text." or "XML." reach only the writer of that kind.
class VhDocWriter : public VhObject
{
public:
    VhDocWriter();
    ~VhDocWriter() override;
    VhDocWriter(const VhDocWriter&) = delete;
    VhDocWriter& operator=(const VhDocWriter&) = delete;

    VH_CAST_CLASS(VhDocWriter, VhObject)

    // A text file gets ISO-8859-1; HTML, XML and PDF files the bytes as they are.
    virtual void Save(const VhFileSpec& file);
    virtual VhString GetText() const;

    virtual void SetOption(const VhString& key, const VhString& value);
    virtual VhString GetOption(const VhString& key, const VhString& defaultValue) const;
    // Token index (from 0) of the option's blank-separated value; the default when it is missing.
    virtual VhString GetOptionToken(const VhString& key, int32_t index,
                                    const VhString& defaultValue) const;
    virtual void DefineStyle(const VhString& style, const VhString& key, const VhString& value);
    virtual void ApplyStyle(const VhString& style);
    virtual void SaveState();
    virtual void RestoreState();
    virtual void SetCallback(VhDocWriterCallback* callback);
    VhDocWriterCallback* GetCallback() const;
    virtual void Cmd(const VhString& command, const VhString& argument);

    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Text(const VhString& text) = 0;
    virtual void BeginTable(int32_t columns) = 0;
    virtual void BeginTableCell() = 0;
    virtual void EndTableCell() = 0;
    virtual void EndTable() = 0;
    // space -1 breaks always, another value only when less than that many points remain.
    virtual void NewPage(int32_t space) = 0;

    virtual void StyledText(const VhString& text, const VhString& key1, const VhString& value1,
                            const VhString& key2 = VhString(), const VhString& value2 = VhString(),
                            const VhString& key3 = VhString(), const VhString& value3 = VhString());
    // With release set the recording is released after it was played.
    virtual void RecordedTableCell(VhDocWriterRecorder* recording, bool release);

    virtual void BeginGraphic(double width, double height, double x, double y);
    virtual void DrawRect(double x, double y, double width, double height);
    virtual void DrawText(const VhString& text, double x, double y);
    virtual void FillRect(double x, double y, double width, double height);
    virtual void DrawCircle(double x, double y, double radius);
    virtual void FillCircle(double x, double y, double radius);
    virtual void Move(double x, double y);
    virtual void Line(double x, double y);
    virtual void BeginClip(double x, double y, double width, double height);
    virtual void EndClip();
    virtual void EndGraphic(int32_t mode);
    // -1 for a size or position leaves it open.
    virtual void Image(VhFileSpec file, double width, double height, double x, double y,
                       const VhString& name);
    virtual void ImageFromPixMap(VhPixMap* pixMap, double width, double height, double x, double y,
                                 const VhString& name);
    virtual void ShortenPath(const VhString& path, double width);
    virtual void Label(const VhString& name, const VhString& text);
    virtual void Link(const VhString& target, const VhString& text);
    virtual double GetX();
    virtual double GetY();
    virtual void SetX(double x);
    virtual void SetY(double y);
    virtual void PushPosition();
    virtual void PopPosition();
    virtual void BeginArea(double width, double height, double x, double y);
    virtual void EndArea(int32_t mode);
    virtual void BeginLayer(const VhString& name);
    virtual void EndLayer(const VhString& name);
    virtual void BeginBlock(const VhString& name);
    virtual void EndBlock();
    virtual void PlaceBlock(const VhString& name);

    virtual void TableCellEx(const VhString& text, int32_t unused);
    virtual void TableCell(const VhString& text);
    // A colour counts when it is an RGB vector of 3 values; a cell colour without text colour
    // gets black or white text, whichever reads on it.
    virtual void ColoredTableCell(const VhString& text, const VhVector& textColor,
                                  const VhVector& cellColor);
    virtual void Title(const VhString& text);
    virtual void Heading(const VhString& text, bool label, bool separator, bool newLine);
    virtual void NewLine();
    virtual void AppendText(const VhString& text);
    virtual void InsertText(int32_t position, const VhString& text);
    virtual void ClearText();

    // "[type name] v1 v2 ...": a first token that does not begin with a digit names the colour
    // type; the type's channel count of values follows, missing ones 0.
    virtual VhVector GetOptionColor(const VhString& key, const VhVector& defaultValue) const;
    // Colours are "[type name] values"; a single step gets the from colour.
    virtual void DrawColorRamp(int32_t steps, const VhString& from, const VhString& to, double x,
                               double y, double width, double height);
    // Corner colours 00 (top left), 10 (top right), 01 (bottom left), 11 (bottom right); a single
    // column or row takes the left or top corners.
    virtual void DrawColorField(int32_t columns, int32_t rows, const VhString& color00,
                                const VhString& color10, const VhString& color01,
                                const VhString& color11, double x, double y, double width,
                                double height);

protected:
    // Replaces the file through a temporary beside it, so a failed save leaves the old file whole.
    static void SaveBytes(const VhFileSpec& file, const VhString& bytes);

    VhString m_Text;

private:
    VhDataBase* TopLayer();

    std::vector<VhObjectPtr<VhDataBase>> m_OptionLayers;
    VhDataBase m_Styles;
    VhDocWriterCallback* m_Callback = nullptr;
};

// The writer for a report file's kind (VhFileSpec::GetFileKind): 1 text (a recorder when the
// global setting "DocWriterRecorderText" is on), 12 PDF, 15 HTML, 25 XML. Other kinds raise VhGeneralErr.
// The caller owns the writer and releases it.
VhDocWriter* CreateDocWriter(int32_t kind);

// Appends the entity of a character that markup reserves (" & < >); false for any other character.
bool VhAppendMarkupEntity(std::string& out, char c);
