#include "VhwxGamutOutline.h"

#include "VhwxGraphPane.h"

#include <cstdint>

namespace
{
// The record's fields one after the other; a run of tabs separates like one tab, so leading
// tabs and empty fields are skipped.
class GamutOutlineFields
{
public:
    explicit GamutOutlineFields(const VhString& record) : m_Record(record) {}

    // False at the end of the record.
    bool Next(VhString& field)
    {
        const char* text = m_Record.CStr();
        const int32_t length = m_Record.Length();
        while (m_Position < length && text[m_Position] == '\t')
            ++m_Position;
        if (m_Position >= length) return false;
        const int32_t start = m_Position;
        while (m_Position < length && text[m_Position] != '\t')
            ++m_Position;
        field = m_Record.Mid(start, m_Position - start);
        return true;
    }

private:
    const VhString& m_Record;
    int32_t m_Position = 0;
};

const double kGamutOutlineRange = 128.0;
} // namespace

void VhwxDrawGamutOutline(VhwxGraphPane* pane, const VhString& record)
{
    if (!pane) return;
    GamutOutlineFields fields(record);
    VhString field;
    if (!fields.Next(field)) return;
    int32_t colour[3];
    for (int32_t& channel : colour)
    {
        if (!fields.Next(field)) return;
        channel = field.ToLong();
    }
    pane->SetColour(colour[0], colour[1], colour[2]);
    pane->AddCommand(VhString::Format("r %f %f %f %f", -kGamutOutlineRange, -kGamutOutlineRange,
                                      kGamutOutlineRange, kGamutOutlineRange));

    int points = 0;
    double firstA = 0.0, firstB = 0.0;
    bool more = fields.Next(field);
    while (more && field != "end")
    {
        const double a = field.ToDouble();
        if (!fields.Next(field)) break;
        const double b = field.ToDouble();
        if (points == 0)
        {
            pane->MoveTo(a, b);
            firstA = a;
            firstB = b;
        }
        else
            pane->LineTo(a, b);
        ++points;
        more = fields.Next(field);
    }
    // Without "end" the points ran to the end of the record, and no white point follows.
    if (points > 2) pane->LineTo(firstA, firstB);
    if (!more || !fields.Next(field) || field != "White") return;
    VhString a, b;
    if (!fields.Next(a) || !fields.Next(b)) return;
    pane->AddPoint(a.ToDouble(), b.ToDouble());
}
