/*
 * Returns the value of Deep(), whose header lies under High/Sub.
 */
#include "Deep.h"

int Low() { return Deep(); }
