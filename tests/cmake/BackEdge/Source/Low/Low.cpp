/*
 * Returns the constant 1 and also includes a header from the neighbouring High folder.
 */
#include "Low.h"
#include "../High/High.h"
int Low()
{
    return 1;
}
