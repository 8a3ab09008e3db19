/*
 * Declares High() without showing that it builds on Low().
 */
#pragma once
int High();
