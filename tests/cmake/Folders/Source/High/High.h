/*
 * Declares High(), whose definition stays in the source file.
 */
#pragma once

int High();
