/*
 * Declares Low(), which the sources in High include and call.
 */
#pragma once
int Low();
