/*
 * Defines Deep() inline, so several sources can include it without clashing.
 */
#pragma once

inline int Deep() { return 1; }
