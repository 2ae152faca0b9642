/*
 * Defines the shared snapshot drawing-context pointer, null until a snapshot sets it.
 */
#include "ui/toolkit/PdfSnapshotContext.h"

namespace plvq
{
juce::LowLevelGraphicsContext* pdfSnapshotContext = nullptr;
} // namespace plvq
