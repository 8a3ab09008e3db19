#pragma once

#include "VhDocWriter.h"

#include <vector>

// Plain-text reports: text goes through unchanged, tables come out as aligned columns (or
// tab-separated with "UseTab"), everything graphic is dropped. GetText has CR LF line ends.
class VhTextWriter : public VhDocWriter
{
public:
    VH_CAST_CLASS(VhTextWriter, VhDocWriter)

    VhString GetText() const override;
    void Begin() override;
    void End() override;
    void Text(const VhString& text) override;
    // At least one column.
    void BeginTable(int32_t columns) override;
    void BeginTableCell() override;
    void EndTableCell() override;
    // The cells of an incomplete last row are dropped.
    void EndTable() override;
    void NewPage(int32_t space) override;
    void Link(const VhString& target, const VhString& text) override;

    // n copies of c; empty for n <= 0.
    static VhString RepeatChar(char c, int32_t n);

private:
    VhString& Cell(int32_t index);

    int32_t m_Columns = 0;
    int32_t m_CellIndex = 0;
    bool m_InTable = false;
    std::vector<VhString> m_Cells;
};
