/*
 * Reads the shared colour fixture and returns the rows of one tag as numbers; a file that does not
 * open gives no rows.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The rows of tests/data/color/cie_lcms.txt that start with tag, as numbers.
inline std::vector<std::vector<double>> VhReadCIEFixture(const std::string& tag)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/color/cie_lcms.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first != tag) continue;
        std::vector<double> row;
        double value = 0.0;
        // Reading ends at the first field that is no number, so rows can differ in length.
        while (fields >> value)
            row.push_back(value);
        rows.push_back(row);
    }
    return rows;
}
