#pragma once

/*  The product's table of parameter definitions: its keys and the ranges of its settings, with the
    library-wide keys and standard ranges that every product source file uses beside them.
*/
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
