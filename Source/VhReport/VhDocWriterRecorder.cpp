/*
 * Stores report calls as rows of strings and later plays them into another writer or writes them
 * to a file. The overridden document calls turn their arguments into text and pass through Add and
 * Record into m_Calls; Replay walks the rows in order and picks the target's method by the tag.
 * The tags are thus the contract between the recording methods, Replay and both file forms.
 * SaveRecording and LoadRecording handle a keyed data base or, through SaveText and ParseText,
 * lines of fields. Save replays into a writer chosen by the file's kind and writes out that
 * writer's text.
 */
#include "VhDocWriterRecorder.h"

#include "VhError.h"
#include "VhFile.h"
#include "VhGlobalData.h"
#include "VhTextWriter.h"

#include <cstring>

namespace
{
// More columns than any report table has; the writers lay out or allocate per column.
constexpr int32_t kMaxReplayedColumns = 4096;

// Bounds what a replay can restore: 1.239 is stored as "1.24". Whole codes such as -1 come back
// exact, which matters because writers compare positions and sizes with them.
VhString Number(double value)
{
    return VhString::Format("%.2f", value);
}

VhString Integer(int32_t value)
{
    return VhString::Format("%d", value);
}

// FieldText quotes by this set and ParseText looks for token ends with it, so a change affects
// both directions.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Quoted where a reader would otherwise cut the field, take it for a comment or lose a quote at
// its end.
VhString FieldText(const VhString& field)
{
    // ParseText undoes this escape. A quote in the middle needs no enclosing quotes: a"b is
    // written as a\"b.
    const VhString escaped = field.Replace("\"", "\\\"");
    const char* text = field.CStr();
    const int32_t length = field.Length();
    // Looks at the raw field, because in the escaped one a leading quote is already hidden behind
    // a backslash.
    bool quote = text[0] == '#' || text[0] == '"' || (length > 0 && text[length - 1] == '"');
    for (int32_t i = 0; i < length && !quote; ++i)
        quote = IsSeparator(text[i]);
    return quote ? '"' + escaped + '"' : escaped;
}
} // namespace

void VhDocWriterRecorder::Add(const VhString& tag, const VhString& a1, const VhString& a2,
                              const VhString& a3, const VhString& a4, const VhString& a5,
                              const VhString& a6)
{
    // The current count is the one number at which Record appends instead of overwriting.
    Record(GetCallCount(), tag, a1, a2, a3, a4, a5, a6);
}

void VhDocWriterRecorder::SetOption(const VhString& key, const VhString& value)
{
    // The call goes to the base class as well as into the recording, so option state kept there
    // moves along while recording. SaveState and RestoreState do the same.
    VhDocWriter::SetOption(key, value);
    Add("Option", key, value);
}

void VhDocWriterRecorder::SaveState()
{
    VhDocWriter::SaveState();
    Add("SaveState");
}

void VhDocWriterRecorder::RestoreState()
{
    VhDocWriter::RestoreState();
    Add("RestoreState");
}

void VhDocWriterRecorder::Cmd(const VhString& command, const VhString& argument)
{
    Add("Cmd", command, argument);
}

void VhDocWriterRecorder::Begin()
{
    Add("Begin");
}

void VhDocWriterRecorder::End()
{
    Add("End");
}

void VhDocWriterRecorder::Text(const VhString& text)
{
    Add("Text", text);
}

void VhDocWriterRecorder::BeginTable(int32_t columns)
{
    Add("BeginTable", Integer(columns));
}

void VhDocWriterRecorder::BeginTableCell()
{
    Add("BeginTableCell");
}

void VhDocWriterRecorder::EndTableCell()
{
    Add("EndTableCell");
}

void VhDocWriterRecorder::EndTable()
{
    Add("EndTable");
}

void VhDocWriterRecorder::NewPage(int32_t space)
{
    Add("NewPage", Integer(space));
}

void VhDocWriterRecorder::BeginGraphic(double width, double height, double x, double y)
{
    // Position codes are stored unresolved, for example as "-1.00", and the target works them out
    // at replay. Replay reads arguments by place: here the size comes before the position, in
    // DrawRect the position before the size.
    Add("BeginGraphic", Number(width), Number(height), Number(x), Number(y));
}

void VhDocWriterRecorder::DrawRect(double x, double y, double width, double height)
{
    Add("DrawRect", Number(x), Number(y), Number(width), Number(height));
}

void VhDocWriterRecorder::DrawText(const VhString& text, double x, double y)
{
    Add("DrawText", text, Number(x), Number(y));
}

void VhDocWriterRecorder::FillRect(double x, double y, double width, double height)
{
    Add("FillRect", Number(x), Number(y), Number(width), Number(height));
}

void VhDocWriterRecorder::DrawCircle(double x, double y, double radius)
{
    Add("DrawCircle", Number(x), Number(y), Number(radius));
}

void VhDocWriterRecorder::FillCircle(double x, double y, double radius)
{
    Add("FillCircle", Number(x), Number(y), Number(radius));
}

void VhDocWriterRecorder::Move(double x, double y)
{
    Add("Move", Number(x), Number(y));
}

void VhDocWriterRecorder::Line(double x, double y)
{
    Add("Line", Number(x), Number(y));
}

void VhDocWriterRecorder::EndGraphic(int32_t mode)
{
    Add("EndGraphic", Integer(mode));
}

void VhDocWriterRecorder::Image(VhFileSpec file, double width, double height, double x, double y,
                                const VhString& name)
{
    // Keeps the path and not the picture; Replay builds a new VhFileSpec from it.
    Add("Image", file.GetPath(), Number(width), Number(height), Number(x), Number(y), name);
}

void VhDocWriterRecorder::ShortenPath(const VhString& path, double width)
{
    Add("ShortenPath", path, Number(width));
}

void VhDocWriterRecorder::NewLine()
{
    Add("NewLine");
}

void VhDocWriterRecorder::Label(const VhString& name, const VhString& text)
{
    Add("Label", name, text);
}

void VhDocWriterRecorder::Link(const VhString& target, const VhString& text)
{
    Add("Link", target, text);
}

void VhDocWriterRecorder::ClearText()
{
    VhDocWriter::ClearText();
    // Begin does not come here, so a second Begin adds to the recording, unlike the HTML and PDF
    // writers, whose Begin clears their text.
    m_Calls.clear();
}

void VhDocWriterRecorder::Record(int32_t number, const VhString& tag, const VhString& a1,
                                 const VhString& a2, const VhString& a3, const VhString& a4,
                                 const VhString& a5, const VhString& a6)
{
    // The count itself is allowed, a larger number would leave a gap. With 3 calls stored, 0 to 2
    // overwrite, 3 appends and 4 raises VhIndexError.
    if (number < 0 || number > GetCallCount())
        VH_THROW_MSG(VhIndexError, VhString::Format("call number %d of a recording of %d calls",
                                                    number, GetCallCount())
                                       .CStr());
    // With the tag alone, the other six strings of the array are empty.
    Call call{tag};
    if (!a1.IsEmpty()) call = {tag, a1, a2, a3, a4, a5, a6};
    if (number == GetCallCount())
        m_Calls.push_back(call);
    else
        m_Calls[size_t(number)] = call;
}

void VhDocWriterRecorder::GetRecord(int32_t index, VhString& tag, VhString& a1, VhString& a2,
                                    VhString& a3, VhString& a4, VhString& a5, VhString& a6) const
{
    if (index < 0 || index >= GetCallCount())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("call %d of a recording of %d calls", index, GetCallCount()).CStr());
    const Call& call = m_Calls[size_t(index)];
    tag = call[0];
    a1 = call[1];
    a2 = call[2];
    a3 = call[3];
    a4 = call[4];
    a5 = call[5];
    a6 = call[6];
}

void VhDocWriterRecorder::Replay(VhDocWriter* target)
{
    if (!target) VH_THROW_MSG(VhArgErr, "no writer to replay the recording into");
    // The count is taken first: a recorder replaying into itself appends as it goes.
    const int32_t count = GetCallCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Copies, not references into m_Calls: when the target is this recorder, the call below
        // appends and may move the storage.
        VhString tag, a1, a2, a3, a4, a5, a6;
        GetRecord(i, tag, a1, a2, a3, a4, a5, a6);
        // Each tag must equal the string its recording method passes to Add. A new kind of call
        // needs an entry in both places, or its replay ends in the error at the bottom.
        if (tag == "Option")
            target->SetOption(a1, a2);
        else if (tag == "SaveState")
            target->SaveState();
        else if (tag == "RestoreState")
            target->RestoreState();
        else if (tag == "Begin")
            target->Begin();
        else if (tag == "End")
            target->End();
        else if (tag == "Text")
            target->Text(a1);
        else if (tag == "BeginTable")
        {
            // A recording is a file: a column count no report has must not make a writer lay out
            // billions of columns.
            const int32_t columns = a1.ToLong();
            // Checks the upper limit alone: 4096 columns pass, 4097 raise VhFormatErr. Zero and
            // negative counts go on to the target, and VhHTMLWriter rejects them itself.
            if (columns > kMaxReplayedColumns)
                VH_THROW_MSG(VhFormatErr,
                             VhString::Format("recorded table of %d columns (at most %d)", columns,
                                              kMaxReplayedColumns)
                                 .CStr());
            target->BeginTable(columns);
        }
        else if (tag == "BeginTableCell")
            target->BeginTableCell();
        else if (tag == "EndTableCell")
            target->EndTableCell();
        else if (tag == "EndTable")
            target->EndTable();
        else if (tag == "NewPage")
            target->NewPage(a1.ToLong());
        else if (tag == "BeginGraphic")
            target->BeginGraphic(a1.ToDouble(), a2.ToDouble(), a3.ToDouble(), a4.ToDouble());
        else if (tag == "FillRect")
            target->FillRect(a1.ToDouble(), a2.ToDouble(), a3.ToDouble(), a4.ToDouble());
        else if (tag == "DrawRect")
            target->DrawRect(a1.ToDouble(), a2.ToDouble(), a3.ToDouble(), a4.ToDouble());
        else if (tag == "DrawCircle")
            target->DrawCircle(a1.ToDouble(), a2.ToDouble(), a3.ToDouble());
        else if (tag == "FillCircle")
            target->FillCircle(a1.ToDouble(), a2.ToDouble(), a3.ToDouble());
        else if (tag == "DrawText")
            target->DrawText(a1, a2.ToDouble(), a3.ToDouble());
        else if (tag == "Move")
            target->Move(a1.ToDouble(), a2.ToDouble());
        else if (tag == "Line")
            target->Line(a1.ToDouble(), a2.ToDouble());
        else if (tag == "EndGraphic")
            target->EndGraphic(a1.ToLong());
        else if (tag == "Image")
            target->Image(VhFileSpec(a1), a2.ToDouble(), a3.ToDouble(), a4.ToDouble(),
                          a5.ToDouble(), a6);
        else if (tag == "ShortenPath")
            target->ShortenPath(a1, a2.ToDouble());
        else if (tag == "NewLine")
            target->NewLine();
        else if (tag == "Label")
            target->Label(a1, a2);
        else if (tag == "Link")
            target->Link(a1, a2);
        else if (tag == "Cmd")
            target->Cmd(a1, a2);
        else
            VH_THROW_MSG(
                VhUnexpectedErr,
                VhString::Format("recorded call %d has the unknown tag \"%s\"", i, tag.CStr())
                    .CStr());
    }
}

void VhDocWriterRecorder::SaveRecording(const VhFileSpec& file, int32_t format)
{
    if (format == 1)
    {
        SaveText(file);
        return;
    }
    if (format != 0) return;
    VhDataBase recording;
    for (int32_t i = 0; i < GetCallCount(); ++i)
    {
        const Call& call = m_Calls[size_t(i)];
        // Line(10, 20) recorded as call 0 becomes the entry "0" with the value "Line" and, under
        // the same key, a sub data base with "1" = "10.00" and "2" = "20.00".
        const VhString key = Integer(i);
        recording.SetString(key, call[0]);
        // Matches Record, which keeps no later argument without the first.
        if (call[1].IsEmpty()) continue;
        VhDataBase* arguments = recording.GetOrCreateSubDataBase(key, true);
        // Empty arguments are left out; LoadRecording gets them back as empty through the default
        // it passes.
        for (int32_t a = 1; a <= 6; ++a)
            if (!call[size_t(a)].IsEmpty()) arguments->SetString(Integer(a), call[size_t(a)]);
    }
    recording.WriteFile(file);
}

int32_t VhDocWriterRecorder::LoadRecording(const VhFileSpec& file, int32_t format)
{
    // Happens before the format is looked at, so an unknown format returns 0 with an empty
    // recording, and an error while reading does not bring the old calls back.
    m_Calls.clear();
    if (format == 0)
    {
        VhDataBase recording;
        recording.ReadFile(file);
        // The order of calls comes from the position of the entries, not from the numbers in their
        // keys, so it rests on the data base keeping the order in which SaveRecording added them.
        for (int32_t i = 0; i < recording.GetCount(); ++i)
        {
            Call call{recording.GetValueAt(i)};
            // A call saved without arguments has no sub data base, and its six strings stay empty.
            if (const VhDataBase* arguments = recording.GetSubDataBaseAt(i))
                for (int32_t a = 1; a <= 6; ++a)
                    call[size_t(a)] = arguments->GetString(Integer(a), VhString());
            m_Calls.push_back(call);
        }
    }
    else if (format == 1)
        LoadText(file);
    return GetCallCount();
}

void VhDocWriterRecorder::SaveText(const VhFileSpec& file)
{
    VhString text;
    for (const Call& call : m_Calls)
    {
        VhString line;
        for (const VhString& field : call)
        {
            if (field.IsEmpty()) break;
            if (!line.IsEmpty()) line += ' ';
            // The call Text with the argument two words gives the line Text "two words", while
            // BeginTable with 3 gives BeginTable 3.
            line += FieldText(field);
        }
        // The last line gets its end too, because ParseText stores a call only when it sees a line
        // end after the last field.
        text += line + "\r\n";
    }
    SaveBytes(file, text);
}

void VhDocWriterRecorder::LoadText(const VhFileSpec& file)
{
    VhFile in(file, VhFileModeRead);
    in.Open(VhFileModeRead);
    const VhString text = in.ReadToString();
    in.Close();
    // Adds to the calls already held; it is LoadRecording that clears them first.
    ParseText(text);
}

void VhDocWriterRecorder::ParseText(const VhString& text)
{
    const int32_t length = text.Length();
    std::vector<VhString> fields;
    int32_t position = 0;
    while (position < length)
    {
        const int32_t before = position;
        VhString token = text.NextToken(position, true);
        // Without progress the loop would never end, so parsing stops here.
        if (position <= before) break;
        // An unquoted token ends at the separator it consumed; look from there for the line end.
        int32_t after = position;
        // For "NewLine\r\n" the token leaves the position at 8, just past '\r'. Stepping back to 7
        // finds the line end that would otherwise be missed.
        if (token.CStr()[0] != '"' && after > 0 && after <= length && IsSeparator(text[after - 1]))
            --after;
        while (after < length && (text[after] == ' ' || text[after] == '\t'))
            ++after;
        const bool lineEnds = after < length && (text[after] == '\n' || text[after] == '\r');

        const int32_t tokenLength = token.Length();
        // A comment token adds no field, yet its line end still completes the fields collected
        // before it.
        if (!token.IsEmpty() && token.CStr()[0] != '#')
        {
            if (tokenLength >= 2 && token.CStr()[0] == '"' && token.CStr()[tokenLength - 1] == '"')
                token = token.Mid(1, tokenLength - 2);
            if (!token.IsEmpty())
            {
                // The tag and six arguments fill the seven places, so an eighth field raises
                // before it is added. Calls from earlier lines are already stored by then. The
                // number in the message counts calls, so blank and comment lines are not included.
                if (fields.size() == 7)
                    VH_THROW_MSG(VhIndexError, VhString::Format("recorded line %d has more than 7 "
                                                                "fields",
                                                                GetCallCount() + 1)
                                                   .CStr());
                // Escapes are undone after the enclosing quotes are gone. Done first, an unquoted
                // token \"a\" would become "a" and then lose quotes that belong to it.
                fields.push_back(token.Replace("\\\"", "\""));
            }
        }
        // Blank lines reach this with no fields and store nothing.
        if (lineEnds && !fields.empty())
        {
            // Fills up with empty strings, so that the seven fields can be read below however
            // short the line was.
            fields.resize(7);
            Record(GetCallCount(), fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                   fields[6]);
            fields.clear();
        }
    }
}

void VhDocWriterRecorder::Save(const VhFileSpec& file)
{
    const int32_t kind = file.GetFileKind();
    if (kind == 1 && VhGlobalDataGetBool("DocWriterRecorderText", false, true))
    {
        SaveRecording(file, 1);
        return;
    }
    // CreateDocWriter is asked for kinds 12 and 15 only, so its error for an unknown kind cannot
    // arise here. The pointer adopts the new writer and releases it even when the replay throws.
    const VhObjectPtr<VhDocWriter> writer(
        kind == 12 || kind == 15 ? CreateDocWriter(kind) : new VhTextWriter, true);
    Replay(writer.Get());
    SaveBytes(file, writer->GetText());
}
