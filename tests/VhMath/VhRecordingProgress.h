#pragma once

#include "VhProgress.h"

#include <vector>

// Keeps every fraction reported, in order.
class RecordingProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};
