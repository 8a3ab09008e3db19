/*
 * Passes on the result of Deep(), so High() returns 1.
 */
#include "High.h"

#include "Deep.h"

int High() { return Deep(); }
