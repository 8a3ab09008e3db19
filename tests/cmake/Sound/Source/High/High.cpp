/*
 * Adds one to the result of Low(), which gives 2.
 */
#include "High.h"
#include "Low.h"
int High()
{
    return Low() + 1;
}
