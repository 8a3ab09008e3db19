#!/usr/bin/env bash
# Writes the committed renderings of the fixed PDF report (fixed-1.png, fixed-2.png) anew from the
# current writer, rendered by poppler's pdftoppm at 40 dpi. Run it only when a change of the
# writer's output is intended, and look at the pictures before committing them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../../build/test}"
VH_REPORT_RENDERINGS="$here" "$build/bin/VhReportTests" \
    --gtest_filter=VhPDFReport.FixedReportMatchesCommittedRenderings
