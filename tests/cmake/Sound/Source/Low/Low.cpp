/*
 * Returns the constant 1, on which High() builds.
 */
#include "Low.h"
int Low()
{
    return 1;
}
