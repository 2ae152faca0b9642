#pragma once

#include "ui/toolkit/services/UiServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** Writes a one-page PDF of the component with all its children, drawn as vector graphics (text
    as glyph outlines), into the user's Pictures folder, and returns the file written.

    The page has the component's own size in points (the editor's 640 x 270), whatever scale a
    parent's transform shows it at. The file is "Thudra3.pdf", or the first of "Thudra3(2).pdf",
    "Thudra3(3).pdf", ... that does not exist yet. The Pictures folder comes from the services and
    is created when missing. The PDF is written to a hidden temporary file beside the target and
    renamed into place once complete, so a failure (no folder, a folder that cannot be written, a
    component without size, a cairo error) writes nothing and returns an empty file.

    pdfSnapshotContext points at the drawing context only while the component paints, and is null
    again when this returns, on failure as well.

    Message thread; blocks until the file is complete. */
juce::File writePdfSnapshot(juce::Component& component, UiServices& services);

/** The drawing, page and file steps of writePdfSnapshot with the target given: false (and nothing
    written) when the PDF could not be made or the file not written. */
bool writePdfSnapshotTo(juce::Component& component, const juce::File& target);
} // namespace plvq
