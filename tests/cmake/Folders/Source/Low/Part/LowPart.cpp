/*
 * Returns High(), which in turn calls Deep(), so the result is 1.
 */
#include "High.h"

int LowPart() { return High(); }
