/*
 * Reads ArgyllCMS measurement tables into matrices with one patch per column, and splits the
 * FOGRA29L data into a fitting set and a held-out set. The reader first collects the column names
 * and rows as it passes the section markers, then picks the ink and Lab columns by name. The split
 * keeps device and Lab values paired by column index.
 */
#pragma once

#include "VhColors.h"
#include "VhMatrix.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// CMYK (0..100) and Lab columns of an ArgyllCMS .ti3 file.
inline void ReadTi3(const std::string& path, VhMatrix& cmyk, VhMatrix& lab)
{
    // A file that cannot be opened gives no rows, and so two matrices with no columns rather than
    // an error.
    std::ifstream in(path);
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
    std::string line;
    bool inFormat = false;
    bool inData = false;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "BEGIN_DATA_FORMAT")
            inFormat = true;
        else if (first == "END_DATA_FORMAT")
            inFormat = false;
        else if (first == "BEGIN_DATA")
            inData = true;
        else if (first == "END_DATA")
            inData = false;
        else if (inFormat)
        {
            names.push_back(first);
            for (std::string name; words >> name;)
                names.push_back(name);
        }
        else if (inData)
        {
            std::vector<double> row;
            // Parses the line afresh, because its first word has already been taken from the other
            // stream and belongs to the row.
            std::istringstream values(line);
            // atof turns text that is not a number into 0, so such a field still fills its place
            // and later columns keep their index.
            for (std::string value; values >> value;)
                row.push_back(std::atof(value.c_str()));
            rows.push_back(row);
        }
    }
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < names.size(); ++i)
        column[names[i]] = i;
    const int32_t n = int32_t(rows.size());
    cmyk = VhMatrix(4, n, VhColorTypeCMYK);
    lab = VhMatrix(3, n, VhColorTypeLab);
    const char* inks[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const char* lightness[] = {"LAB_L", "LAB_A", "LAB_B"};
    for (int32_t j = 0; j < n; ++j)
    {
        // Columns are found by name, so their order in the file does not matter. A missing name
        // makes at() throw std::out_of_range.
        for (int32_t i = 0; i < 4; ++i)
            cmyk(i, j) = rows[size_t(j)][column.at(inks[i])];
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = rows[size_t(j)][column.at(lightness[i])];
    }
}

struct Fogra29Split
{
    VhMatrix fitDevice, fitLab, heldDevice, heldLab;
};

// FOGRA29L held out: every fifth sample (the file's sample ids run 1, 2, ...) without a solid
// channel, 167 patches; fitted on the other 1318.
inline Fogra29Split ReadFogra29Split()
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    std::vector<int32_t> fit;
    std::vector<int32_t> held;
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
    {
        // Index 4 is sample 5 and is held out unless one of its inks is at 100 or more; a solid
        // patch goes to the fitting set instead.
        bool solid = false;
        for (int32_t i = 0; i < 4; ++i)
            solid = solid || cmyk(i, j) >= 100.0;
        ((j + 1) % 5 == 0 && !solid ? held : fit).push_back(j);
    }
    const auto pick = [](const VhMatrix& m, const std::vector<int32_t>& columns)
    {
        VhMatrix out(m.GetRows(), int32_t(columns.size()), m.GetType());
        for (size_t k = 0; k < columns.size(); ++k)
            out.SetColumn(int32_t(k), m.GetColumn(columns[k]));
        return out;
    };
    // The order must match the members of Fogra29Split, since the four matrices are assigned by
    // position.
    return {pick(cmyk, fit), pick(lab, fit), pick(cmyk, held), pick(lab, held)};
}
