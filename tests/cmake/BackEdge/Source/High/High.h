/*
 * Declares High() for other sources, with a guard against repeated inclusion.
 */
#pragma once
int High();
