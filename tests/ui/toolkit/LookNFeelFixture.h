#pragma once

#include "ui/toolkit/ColourScheme.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/SchemeColour.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testing_support
{
/** A component that answers scheme colours from a scheme of its own, standing in for the editor
    that holds the components under test. Keys not set here keep their built-in colours. */
class SchemeHost : public juce::Component, public plvq::SchemeColourSource
{
public:
    SchemeHost() : scheme (std::make_unique<plvq::ColourScheme> (juce::File())) {}

    /** Loads entries from XML text, as a scheme file would give them. */
    void loadEntries (const juce::String& entriesXml)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("schemes", "");
        folder.createDirectory();
        folder.getChildFile ("Test.xml").replaceWithText ("<colorscheme>" + entriesXml + "</colorscheme>");
        scheme = std::make_unique<plvq::ColourScheme> (folder);
        scheme->loadScheme ("Test");
        folder.deleteRecursively();
    }

    juce::Colour schemeColour (const juce::Identifier& key) override { return scheme->getColour (key); }

private:
    std::unique_ptr<plvq::ColourScheme> scheme;
};

/** A test with its own plvq::LookNFeel as JUCE's default look-and-feel, and helpers that draw into
    images and compare them pixel by pixel. */
class LookNFeelTest : public ::testing::Test
{
protected:
    LookNFeelTest() { juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get()); }
    ~LookNFeelTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    /** The component with its children as a window would show it, at the scale. */
    static juce::Image snapshot (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    /** A transparent ARGB image of the size after the drawing. */
    static juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    static bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** Pixels whose channels all lie within the tolerance of the colour's. */
    static int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 0)
    {
        const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += near (p.getAlpha(), colour.getAlpha()) && near (p.getRed(), colour.getRed())
                                 && near (p.getGreen(), colour.getGreen()) && near (p.getBlue(), colour.getBlue())
                             ? 1
                             : 0;
            }
        }

        return count;
    }

    /** Pixels that differ from the top-left one (the background). */
    static int countInk (const juce::Image& image)
    {
        return image.getWidth() * image.getHeight() - countPixels (image, image.getPixelAt (0, 0));
    }

    std::unique_ptr<plvq::LookNFeel> lookAndFeel = std::make_unique<plvq::LookNFeel>();
};
} // namespace testing_support
