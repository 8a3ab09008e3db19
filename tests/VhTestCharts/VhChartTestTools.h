/*
 * Reads the first data table of a CGATS file into matrices and counts the distinct columns of a
 * matrix. The reader gathers field names and number rows in one pass over the lines and picks the
 * wanted columns by name only afterwards, so extra fields and any field order are accepted. In the
 * matrices a column is a patch and a row is a channel.
 */
#pragma once

#include "VhColors.h"
#include "VhMatrix.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The first data table of a CGATS file (.ti1, .ti3): the CMYK columns and, when the file has
// them, the Lab columns (else an empty matrix).
struct VhCgatsTable
{
    VhMatrix cmyk;
    VhMatrix lab;
};

inline VhCgatsTable ReadFirstCgatsTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lone CR line ends then split as well; CRLF turns into an additional blank line, which the
    // loop below skips.
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::istringstream lines(text);
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
    enum
    {
        None,
        Format,
        Data
    } state = None;
    // Lines outside both sections, such as keywords, match no branch and are dropped. Stopping at
    // END_DATA keeps later tables out.
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "BEGIN_DATA_FORMAT")
            state = Format;
        else if (first == "END_DATA_FORMAT")
            state = None;
        else if (first == "BEGIN_DATA")
            state = Data;
        else if (first == "END_DATA")
            break;
        else if (state == Format)
        {
            names.push_back(first);
            for (std::string name; words >> name;)
                names.push_back(name);
        }
        else if (state == Data)
        {
            std::vector<double> row{std::atof(first.c_str())};
            for (std::string value; words >> value;)
                row.push_back(std::atof(value.c_str()));
            rows.push_back(row);
        }
    }
    auto column = [&](const char* name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return int(i);
        return -1;
    };
    // All fields or nothing: with one of them absent, m stays as it was. The file's rows become
    // columns here, so sample j lands in column j.
    auto fill = [&](VhMatrix& m, VhColorType type, std::initializer_list<const char*> fields)
    {
        std::vector<int> at;
        for (const char* f : fields)
            if (column(f) >= 0) at.push_back(column(f));
        if (at.size() != fields.size()) return;
        m = VhMatrix(int32_t(at.size()), int32_t(rows.size()), type);
        for (int32_t j = 0; j < m.GetCols(); ++j)
            for (int32_t i = 0; i < m.GetRows(); ++i)
                m(i, j) = rows[size_t(j)][size_t(at[size_t(i)])];
    };
    VhCgatsTable table;
    fill(table.cmyk, VhColorTypeCMYK, {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"});
    fill(table.lab, VhColorTypeLab, {"LAB_L", "LAB_A", "LAB_B"});
    return table;
}

inline int32_t DistinctPatches(const VhMatrix& m)
{
    // Patches compare exactly, so cyan 50 and 50.001 count as two while a repeated patch counts
    // once.
    std::set<std::vector<double>> seen;
    for (int32_t j = 0; j < m.GetCols(); ++j)
    {
        std::vector<double> patch;
        for (int32_t i = 0; i < m.GetRows(); ++i)
            patch.push_back(m(i, j));
        seen.insert(patch);
    }
    return int32_t(seen.size());
}
