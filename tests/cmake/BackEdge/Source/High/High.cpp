/*
 * Returns the constant 2 and needs nothing but its own header.
 */
#include "High.h"
int High()
{
    return 2;
}
