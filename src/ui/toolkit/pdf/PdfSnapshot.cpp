/*
 * Renders a component into a one-page PDF held in memory, through a cairo PDF stream surface and
 * the cairo-backed JUCE drawing context, then writes the bytes to a file by atomic replacement.
 * writePdfSnapshot picks a file name that does not exist yet in the Pictures folder and calls
 * writePdfSnapshotTo, which checks the size and calls renderPdf. Inside renderPdf the order
 * matters: the drawing context is destroyed, restoring the cairo states it saved, before the page
 * is emitted, and the surface is finished before the bytes are complete.
 */
#include "ui/toolkit/pdf/PdfSnapshot.h"

#include "frame/FileReplacement.h"
#include "ui/toolkit/PdfSnapshotContext.h"
#include "ui/toolkit/pdf/CairoGraphicsContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>

namespace plvq
{
namespace
{
cairo_status_t appendToBlock(void* closure, const unsigned char* data, unsigned int length)
{
    // cairo calls this for each chunk of PDF output, so appending to the MemoryBlock passed as the
    // closure gathers the whole file; it always reports success.
    static_cast<juce::MemoryBlock*>(closure)->append(data, length);
    return CAIRO_STATUS_SUCCESS;
}

/** Sets pdfSnapshotContext for its lifetime and clears it however the scope is left. */
struct SnapshotContextScope
{
    explicit SnapshotContextScope(juce::LowLevelGraphicsContext& context) { pdfSnapshotContext = &context; }
    ~SnapshotContextScope() { pdfSnapshotContext = nullptr; }
    SnapshotContextScope(const SnapshotContextScope&) = delete;
    SnapshotContextScope& operator=(const SnapshotContextScope&) = delete;
};

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

struct CairoDeleter
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

/** The PDF bytes of one page of width x height points with the component painted on it; empty
    when cairo reports an error. */
juce::MemoryBlock renderPdf(juce::Component& component, int width, int height)
{
    juce::MemoryBlock bytes;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(appendToBlock, &bytes, width, height));
    // cairo returns an error surface rather than null on failure, so this status check is what
    // detects it; the deleter still destroys that surface.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Thudra3");
    {
        std::unique_ptr<cairo_t, CairoDeleter> cairo(cairo_create(surface.get()));
        if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
            return {};
        {
            // The inner scope destroys the context and clears pdfSnapshotContext before the page
            // is shown.
            CairoGraphicsContext context(cairo.get());
            const SnapshotContextScope scope(context);
            juce::Graphics g(context);
            component.paintEntireComponent(g, false);
        }
        cairo_show_page(cairo.get());
        // cairo's error status is sticky, so this one check also catches any failure that happened
        // while painting.
        if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
            return {};
    }
    // Finishing writes the rest of the PDF through appendToBlock; before this the block holds an
    // incomplete file.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    return bytes;
}
} // namespace

bool writePdfSnapshotTo(juce::Component& component, const juce::File& target)
{
    // cairo refuses pages past 14400 points; the editor is far smaller.
    const int width = component.getWidth();
    const int height = component.getHeight();
    if (width <= 0 || height <= 0 || width > 14400 || height > 14400)
        return false;
    const auto bytes = renderPdf(component, width, height);
    // An empty block means renderPdf failed, and in that case no file is written.
    return bytes.getSize() > 0 && replaceFileAtomically(target, bytes);
}

juce::File writePdfSnapshot(juce::Component& component, UiServices& services)
{
    const auto folder = services.picturesFolder();
    // An empty File means the services gave no folder; createDirectory also succeeds when the
    // folder already exists.
    if (folder == juce::File() || ! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};
    const auto target = folder.getNonexistentChildFile("Thudra3", ".pdf", true);
    return writePdfSnapshotTo(component, target) ? target : juce::File();
}
} // namespace plvq
