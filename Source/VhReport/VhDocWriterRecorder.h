#pragma once

#include "VhDocWriter.h"

#include <array>
#include <vector>

// A writer that renders nothing: it stores every call as a tag with up to six text arguments
// (numbers at two decimals) and plays them into another writer. Option keys are kept whole, so
// the target applies the back-end prefixes itself.
class VhDocWriterRecorder : public VhDocWriter
{
public:
    VH_CAST_CLASS(VhDocWriterRecorder, VhDocWriter)

    // Text files get the recording's text form when "DocWriterRecorderText" is on; otherwise the
    // replay into the writer of the file's kind (text for kinds without one), in UTF-8.
    void Save(const VhFileSpec& file) override;

    void SetOption(const VhString& key, const VhString& value) override;
    void SaveState() override;
    void RestoreState() override;
    void Cmd(const VhString& command, const VhString& argument) override;
    void Begin() override;
    void End() override;
    void Text(const VhString& text) override;
    void BeginTable(int32_t columns) override;
    void BeginTableCell() override;
    void EndTableCell() override;
    void EndTable() override;
    void NewPage(int32_t space) override;
    void BeginGraphic(double width, double height, double x, double y) override;
    void DrawRect(double x, double y, double width, double height) override;
    void DrawText(const VhString& text, double x, double y) override;
    void FillRect(double x, double y, double width, double height) override;
    void DrawCircle(double x, double y, double radius) override;
    void FillCircle(double x, double y, double radius) override;
    void Move(double x, double y) override;
    void Line(double x, double y) override;
    void EndGraphic(int32_t mode) override;
    void Image(VhFileSpec file, double width, double height, double x, double y,
               const VhString& name) override;
    void ShortenPath(const VhString& path, double width) override;
    void NewLine() override;
    void Label(const VhString& name, const VhString& text) override;
    void Link(const VhString& target, const VhString& text) override;
    // Also forgets the recording.
    void ClearText() override;

    // Unknown tags raise VhUnexpectedErr; the calls before them have been played.
    virtual void Replay(VhDocWriter* target);
    // Format 0: a data-base file, one entry per call; 1: text lines. Others do nothing.
    virtual void SaveRecording(const VhFileSpec& file, int32_t format);
    // Replaces the recording; returns the number of calls.
    virtual int32_t LoadRecording(const VhFileSpec& file, int32_t format);
    // Stores call number (0 .. the call count); without argument 1 no argument is kept.
    virtual void Record(int32_t number, const VhString& tag, const VhString& a1 = VhString(),
                        const VhString& a2 = VhString(), const VhString& a3 = VhString(),
                        const VhString& a4 = VhString(), const VhString& a5 = VhString(),
                        const VhString& a6 = VhString());
    virtual void GetRecord(int32_t index, VhString& tag, VhString& a1, VhString& a2, VhString& a3,
                           VhString& a4, VhString& a5, VhString& a6) const;
    // One call per line: tag and arguments separated by blanks, quoted where they hold a blank,
    // tab, line end, start with '#' or have '"' at an end; '"' inside is written \".
    virtual void LoadText(const VhFileSpec& file);
    virtual void SaveText(const VhFileSpec& file);

    int32_t GetCallCount() const { return static_cast<int32_t>(m_Calls.size()); }

private:
    // Tag and arguments 1 to 6.
    using Call = std::array<VhString, 7>;

    void Add(const VhString& tag, const VhString& a1 = VhString(), const VhString& a2 = VhString(),
             const VhString& a3 = VhString(), const VhString& a4 = VhString(),
             const VhString& a5 = VhString(), const VhString& a6 = VhString());
    void ParseText(const VhString& text);

    std::vector<Call> m_Calls;
};
