#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plvq
{
/** The drawing context of the PDF snapshot while the main editor paints itself into it, null at
    every other time. Graph displays read it to draw their grids as vector graphics instead of
    from their cached images.

    Message thread only: the snapshot sets it, paints and clears it inside one key callback, so
    snapshots never overlap and the pointer needs no lock. One per process. */
extern juce::LowLevelGraphicsContext* pdfSnapshotContext;
} // namespace plvq
