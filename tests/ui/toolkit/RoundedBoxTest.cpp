#include "ui/toolkit/RoundedBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
/** The path's elements as text: "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z". */
juce::String describe (const juce::Path& path)
{
    juce::StringArray parts;
    juce::Path::Iterator it (path);
    const auto n = [] (float v)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.10g", std::round ((double) v * 1.0e4) / 1.0e4);
        return juce::String (text);
    };

    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: parts.add ("M " + n (it.x1) + " " + n (it.y1)); break;
            case juce::Path::Iterator::lineTo: parts.add ("L " + n (it.x1) + " " + n (it.y1)); break;
            case juce::Path::Iterator::cubicTo:
                parts.add ("C " + n (it.x1) + " " + n (it.y1) + " " + n (it.x2) + " " + n (it.y2) + " " + n (it.x3) + " "
                           + n (it.y3));
                break;
            case juce::Path::Iterator::quadraticTo: parts.add ("Q"); break;
            case juce::Path::Iterator::closePath: parts.add ("Z"); break;
        }
    }

    return parts.joinIntoString (", ");
}
} // namespace

TEST (RoundedBox, CornerFactorBitPattern)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &plvq::roundedBoxCornerFactor, sizeof (bits));
    EXPECT_EQ (bits, 0x3ee56b64u);
}

TEST (RoundedBox, CornersCurvedAsChosenWithRadiiUnclamped)
{
    // Box (10, 20, 100, 50) with radii 8 × 4: k × 8 = 3.5847, k × 4 = 1.7923.
    struct Case
    {
        bool topLeft, topRight, bottomLeft, bottomRight;
        const char* expected;
    };

    const Case cases[] = {
        { false, false, false, false, "M 10 20, L 110 20, L 110 70, L 10 70, Z" },
        { true, true, true, true,
          "M 10 24, C 10 21.7923 13.5847 20 18 20, L 102 20, C 106.4153 20 110 21.7923 110 24, L 110 66, "
          "C 110 68.2077 106.4153 70 102 70, L 18 70, C 13.5847 70 10 68.2077 10 66, Z" },
        { false, true, false, false, "M 10 20, L 102 20, C 106.4153 20 110 21.7923 110 24, L 110 70, L 10 70, Z" },
        { false, false, true, false, "M 10 20, L 110 20, L 110 70, L 18 70, C 13.5847 70 10 68.2077 10 66, Z" },
    };

    for (const auto& c : cases)
    {
        juce::Path path;
        plvq::addRoundedBox (path, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight, 10, 20, 100, 50, 8, 4);
        EXPECT_EQ (describe (path), juce::String (c.expected));
    }

    // Radii larger than the box are used as given.
    juce::Path wide;
    plvq::addRoundedBox (wide, false, true, false, false, 0, 0, 10, 10, 30, 4);
    EXPECT_EQ (describe (wide), "M 0 0, L -20 0, C -3.4425 0 10 1.7923 10 4, L 10 10, L 0 10, Z");

    // The pages' side panels: the lower right corner with its control points half way along.
    juce::Path panel;
    plvq::addRoundedBox (panel, false, false, false, true, 328, 0, 100, 216, 6, 6, plvq::panelCornerFactor);
    EXPECT_EQ (describe (panel), "M 328 0, L 428 0, L 428 210, C 428 213 425 216 422 216, L 328 216, Z");
}

TEST (RoundedBox, FrameIsABandCentredOnTheEdge)
{
    const juce::Colour green { 0xff00a000 };
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (green);
        plvq::drawRoundedFrame (g, { 10.0f, 10.0f, 40.0f, 20.0f }, 5.0f, 2.0f);
        // Thicker than the box: the inner box shrinks to nothing and the frame is solid.
        plvq::drawRoundedFrame (g, { 2.0f, 2.0f, 4.0f, 4.0f }, 1.0f, 6.0f);
    }

    EXPECT_EQ (image.getPixelAt (30, 9), green);  // the band from y 9 to 11
    EXPECT_EQ (image.getPixelAt (30, 10), green);
    EXPECT_EQ (image.getPixelAt (49, 20), green); // the band from x 49 to 51
    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (53, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha() < 255, true) << "the corner is rounded";
    EXPECT_EQ (image.getPixelAt (3, 3), green);
}
