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
        if (first == "BEGIN_DATA_FORMAT") inFormat = true;
        else if (first == "END_DATA_FORMAT") inFormat = false;
        else if (first == "BEGIN_DATA") inData = true;
        else if (first == "END_DATA") inData = false;
        else if (inFormat)
        {
            names.push_back(first);
            for (std::string name; words >> name;)
                names.push_back(name);
        }
        else if (inData)
        {
            std::vector<double> row;
            std::istringstream values(line);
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
        for (int32_t i = 0; i < 4; ++i)
            cmyk(i, j) = rows[size_t(j)][column.at(inks[i])];
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = rows[size_t(j)][column.at(lightness[i])];
    }
}
