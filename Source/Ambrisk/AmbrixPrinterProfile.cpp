#include "AmbrixProfiler.h"

void AmbrixProfiler::CalcPrinter(VhProgress*)
{
    AmbrixNotAvailable("The \"Printer\" computation");
}

void AmbrixProfiler::CalcLinearizePrinter(VhProgress*)
{
    AmbrixNotAvailable("The \"LinearizePrinter\" computation");
}

void AmbrixProfiler::CalcMergePrinter(VhProgress*)
{
    AmbrixNotAvailable("The \"MergePrinter\" computation");
}

void AmbrixProfiler::BuildPrinterTables(VhICCProfilePrtr&, VhProgress*)
{
    AmbrixNotAvailable("The printer tables");
}

void AmbrixMixProfiler::BuildPrinterTables(VhICCProfilePrtr&, VhProgress*)
{
    AmbrixNotAvailable("The printer tables of a mixed-ink model");
}

void AmbrixProfiler::WriteChannelTables(VhICCProfile&, VhICCProfile*, VhTrafo*, bool)
{
    AmbrixNotAvailable("The colourant tables");
}
