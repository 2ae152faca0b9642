#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** The component with its children painted into an ARGB image at the scale (1 or 2: the image
    then has twice the component's size), as a window would show it; the component need not be on
    the desktop. Probe pixels away from anti-aliased edges and compare with scheme colours. */
inline juce::Image paintToImage(juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

/** The pixel at (x, y) of the image, in image pixels. */
inline juce::Colour pixelAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}
} // namespace testing_support

namespace testing_support
{
/** Writes the image as NAME.png into the folder named by THUDRA3_PICTURES, when that is set, for
    looking at what a test painted; does nothing otherwise. */
inline void savePictureIfAsked(const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable("THUDRA3_PICTURES", {});
    if (folder.isEmpty() || ! juce::File::isAbsolutePath(folder))
        return;
    const auto file = juce::File(folder).getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream(image, out);
}
} // namespace testing_support
