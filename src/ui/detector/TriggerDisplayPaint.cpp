// The trigger display's picture, layer by layer: grid, signal band, level bands, threshold
// areas, beat grid, hit markers and the now line.

#include "ui/detector/TriggerDisplay.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/TextFit.h"

#include <cmath>

namespace
{
float finiteOrZero(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}

/** The rectangle between two rows, whichever is higher. */
juce::Rectangle<float> rowsBetween(float width, float y0, float y1)
{
    return juce::Rectangle<float>::leftTopRightBottom(0.0f, std::min(y0, y1), width, std::max(y0, y1));
}

/** Far outside any component, so that no drawn coordinate overflows. */
constexpr float coordinateLimit = 1.0e5f;
} // namespace

// Maps a level in dB to a pixel row through the value axis. A non-finite result counts as row 0,
// and the row is held to one pixel beyond each edge, so a 200 px display gives rows from -1 to 201
// and fills of off-screen levels just pass the border.
float TriggerDisplay::rowOf(float levelDb) const noexcept
{
    return juce::jlimit(-1.0f, static_cast<float>(getHeight()) + 1.0f, finiteOrZero(valueAxis.toPosition(levelDb)));
}

// Layers are drawn back to front: grid, signal band, level bands, threshold shading, events, and
// last a 0.5 px grey column from width − 24 to width − 23.5 over all of them.
void TriggerDisplay::paint(juce::Graphics& g)
{
    paintGrid(g);
    // While paused, referenceTime keeps its last value, so every later x position stays relative
    // to the frozen moment.
    if (!paused)
    {
        const auto now = static_cast<double>(params[plvq::idTimestamp]);
        if (std::isfinite(now))
            referenceTime = now;
    }
    paintSignal(g);
    if (totalWeight > 0.0f)
        paintGroupBands(g);
    paintThresholdAreas(g);
    paintEvents(g);

    g.setColour(juce::Colour(0xff808080));
    g.fillRect(static_cast<float>(getWidth()) - 23.75f - 0.25f, 0.0f, 0.5f, static_cast<float>(getHeight()));
}

// Builds the signal as one closed polygon: times become offsets from referenceTime, and both the
// times and the dB levels are converted to pixels in place in the member buffers.
void TriggerDisplay::paintSignal(juce::Graphics& g)
{
    const auto n = signalPoints.size();
    if (n == 0)
        return;
    const auto height = static_cast<float>(getHeight());
    const auto axisEnd = static_cast<float>(getWidth() - marginWidth);

    pointX.resize(n);
    pointLowerDb.resize(n);
    pointUpperDb.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto& point = signalPoints[i];
        pointX[i] = static_cast<float>(point.time - referenceTime);
        pointLowerDb[i] = gainToDb(point.lower);
        pointUpperDb[i] = gainToDb(point.upper);
    }
    const auto count = static_cast<int>(n);
    timeAxis.valuesToPositions(pointX.data(), pointX.data(), count);
    valueAxis.valuesToPositions(pointLowerDb.data(), pointLowerDb.data(), count);
    valueAxis.valuesToPositions(pointUpperDb.data(), pointUpperDb.data(), count);
    // Pinning the last x makes the band always reach the margin, whatever the latest timestamp
    // maps to.
    pointX[n - 1] = axisEnd; // the newest point stands at the end of the time axis

    const auto x = [this](size_t i) { return juce::jlimit(-coordinateLimit, coordinateLimit, finiteOrZero(pointX[i])); };
    const auto y = [height](float row) { return juce::jlimit(-1.0f, height + 1.0f, finiteOrZero(row)); };

    // The polygon has 2n + 2 corners. It runs forward along the lower edge, back along the upper
    // edge, and opens and closes at x = -1 so it is not cut short at the left border; three points
    // give eight corners.
    bandPoints.resize(2 * n + 2);
    size_t k = 0;
    bandPoints[k++] = { -1.0f, y(pointLowerDb[0]) };
    for (size_t i = 0; i < n; ++i)
        bandPoints[k++] = { x(i), y(pointLowerDb[i]) };
    for (size_t i = n; i-- > 0;)
        bandPoints[k++] = { x(i), y(pointUpperDb[i]) };
    bandPoints[k++] = { -1.0f, y(pointUpperDb[0]) };

    bandOutline.grow(bandPoints, bandGrowth);
    bandOutline.toPath(bandPath);
    const auto signalColour = getSchemeColour(plvq::idTriggerSignal);
    if (!bandPath.isEmpty())
    {
        g.setColour(signalColour);
        g.fillPath(bandPath);
    }

    // The current level in the right margin.
    const float ym = y(pointUpperDb[n - 1]);
    // When the upper row is clamped to the bottom (height + 1), nothing is filled, but the 1 px
    // level line below is still drawn.
    if (height - ym > 0.0f)
    {
        g.setColour(getSchemeColour(plvq::idTriggerFill));
        g.fillRect(axisEnd, ym, static_cast<float>(marginWidth), height - ym);
    }
    g.setColour(signalColour);
    g.fillRect(axisEnd, ym - 0.5f, static_cast<float>(marginWidth), 1.0f);
}

// Bands run top to bottom. The top of band 0 is the upper threshold, and the top of each later
// band is the bottom of the band before it.
void TriggerDisplay::paintGroupBands(juce::Graphics& g)
{
    const auto n = groupBands.size();
    if (n == 0)
        return;
    const auto width = static_cast<float>(getWidth());
    const float upper = readThresholds().upperDb;
    const auto levelAbove = [this, upper](size_t j) { return j == 0 ? upper : groupBands[j - 1].bottom; };

    if (displayMode == detectorMode)
    {
        g.setColour(getSchemeColour(plvq::idDispZebraStripe));
        for (size_t j = 0; j < n; ++j)
            if ((n - 1 - j) % 2 == 1)
                g.fillRect(rowsBetween(width, rowOf(levelAbove(j)), rowOf(groupBands[j].bottom)));
        return;
    }
    if (displayMode != levelsMode)
        return;

    // Only the sign matters here: any positive crossfade value draws the slanted area, and zero or
    // less draws a plain tick.
    const float crossfade = static_cast<float>(static_cast<double>(samplerParams.getProperty(idXFade, 0.0))) * 0.01f;
    const auto areaColour = getSchemeColour(plvq::idXFadeArea);
    const auto lineColour = getSchemeColour(plvq::idDynamicLevelLines);
    // Each of the n − 1 boundaries between neighbouring bands gets one mark.
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const float yBoundary = rowOf(groupBands[i].bottom);
        const float yAbove = rowOf(groupBands[i].innerBottom);
        const float yBelow = rowOf(groupBands[i + 1].innerTop);
        if (crossfade > 0.0f)
        {
            // The area spans from band i's inner bottom to band i + 1's inner top across the
            // width. In the right 24 px its top edge slants down to the boundary row at width − 12
            // and then to the lower edge at the border.
            juce::Path area;
            area.startNewSubPath(0.0f, yAbove + 0.5f);
            area.lineTo(width - 24.0f, yAbove + 0.5f);
            area.lineTo(width - 12.0f, yBoundary);
            area.lineTo(width, yBelow - 0.5f);
            area.lineTo(0.0f, yBelow - 0.5f);
            area.closeSubPath();
            g.setColour(areaColour);
            g.fillPath(area);

            juce::Path line;
            line.startNewSubPath(width - 23.5f, yAbove);
            line.lineTo(width - 12.0f, yBoundary);
            line.lineTo(width, yBelow);
            g.setColour(lineColour);
            g.strokePath(line, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
        }
        else
        {
            g.setColour(lineColour);
            g.drawLine(width - 12.0f, yBoundary, width, yBoundary, 0.75f);
        }
    }

    g.setColour(getSchemeColour(plvq::idDispRuler));
    for (size_t i = 0; i < n; ++i)
    {
        // The badge radius is 30 % of the band's height, capped at 6 px. A 10 px band gives 3 and
        // a 40 px band gives 6.
        const float r = std::min(0.3f * std::abs(rowOf(groupBands[i].bottom) - rowOf(levelAbove(i))), 6.0f);
        const float yc = rowOf(groupBands[i].centre);
        // Badges are numbered from 1 at the top band. The same badge is drawn at the right edge
        // and at x = 30 on the band's centre row.
        const auto text = juce::String(static_cast<int>(i) + 1);
        plvq::drawTextBadge(g, text, juce::Colours::transparentBlack, { width - 12.0f, yc }, r, r / 8.0f, this);
        plvq::drawTextBadge(g, text, juce::Colours::transparentBlack, { 30.0f, yc }, r, r / 8.0f, this);
    }
}

void TriggerDisplay::paintThresholdAreas(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const auto thresholds = readThresholds();
    // A missing, non-finite or negative hysteresis counts as 0, so yH then equals yMin and no
    // hysteresis area or label is drawn.
    const float hysteresis = std::max(0.0f, [this]
    {
        const auto v = static_cast<float>(static_cast<double>(trigParams.getProperty(idHysteresis, 0.0)));
        return std::isfinite(v) ? v : 0.0f;
    }());
    const float yMax = rowOf(thresholds.upperDb);
    const float yMin = rowOf(thresholds.lowerDb);
    const float yH = rowOf(thresholds.lowerDb - hysteresis);

    g.setColour(getSchemeColour(plvq::idOutsideThresholdArea));
    // The band between yMax and yH stays unshaded. The area above the upper threshold is left bare
    // in recording mode.
    if (yMax > 0.0f && displayMode != recordingMode)
        g.fillRect(0.0f, 0.0f, width, yMax);
    if (height - yH > 0.0f)
        g.fillRect(0.0f, yH, width, height - yH);

    if (hysteresis > 0.0f)
    {
        if (yH > yMin)
        {
            g.setColour(getSchemeColour(plvq::idHysteresisArea));
            g.fillRect(0.0f, yMin, width, yH - yMin);
        }
        g.setColour(getSchemeColour(plvq::idHandle));
        g.drawLine(0.0f, yH, width, yH, 0.1f);
    }

    // The label needs a hysteresis strip taller than about 4.4 px. A 10 px strip gives a 9 px
    // font, and anything over 13.3 px stays at 12.
    const float fontHeight = std::min(0.9f * (yH - yMin), 12.0f);
    if (fontHeight > 4.0f)
    {
        g.setColour(getSchemeColour(plvq::idHysteresisText));
        g.setFont(juce::Font("NQBook", fontHeight, juce::Font::plain));
        plvq::TextFit::drawText(g, *this, "Hyst", juce::Rectangle<float>(18.0f, yMin, 20.0f, yH - yMin),
                                juce::Justification::centredLeft, true);
    }
}

void TriggerDisplay::paintEvents(juce::Graphics& g)
{
    const auto height = static_cast<float>(getHeight());
    // Converts a time offset from referenceTime to a column, with non-finite values as 0 and
    // clamped to ±coordinateLimit.
    const auto column = [this](double t)
    { return juce::jlimit(-coordinateLimit, coordinateLimit, finiteOrZero(timeAxis.toPosition(static_cast<float>(t)))); };

    if (displayMode == detectorMode)
    {
        const auto ruler = getSchemeColour(plvq::idDispRuler);
        for (const auto& event : events)
            if (event.kind == plvq::DetectorDisplayEvent::gridLine)
            {
                // A grid event with level exactly 1 gets twice the opacity of the others.
                g.setColour(ruler.withAlpha(static_cast<juce::uint8>(event.level == 1.0f ? 0x7f : 0x3f)));
                g.fillRect(column(event.time - referenceTime) - 0.25f, 0.0f, 0.5f, height);
            }
    }

    const auto fill = getSchemeColour(plvq::idTriggerFill);
    const auto hitColour = getSchemeColour(plvq::idTriggerMarker);
    const auto retriggerColour = getSchemeColour(plvq::idTriggerMarkerRetrigger);
    for (const auto& event : events)
    {
        if (event.kind != plvq::DetectorDisplayEvent::trigger && event.kind != plvq::DetectorDisplayEvent::retrigger)
            continue;
        const float x0 = column(event.time - referenceTime);
        // The fill runs from the hit to hit plus elapsedSeconds and from the level row down to the
        // bottom. It is at least 0.5 px wide, so a hit that has just happened still shows.
        const float x1 = column(event.time + static_cast<double>(event.elapsedSeconds) - referenceTime);
        const float y = rowOf(gainToDb(event.level));
        g.setColour(fill);
        g.fillRect(x0, y, std::max(x1 - x0, 0.5f), std::max(height - y, 0.0f));
        g.setColour(event.kind == plvq::DetectorDisplayEvent::trigger ? hitColour : retriggerColour);
        // Marker: an 8 px vertical tick centred on the hit at its level row, plus a 5 px tick
        // pointing right.
        g.fillRect(x0 - 0.375f, y - 4.0f, 0.75f, 8.0f);
        g.fillRect(x0, y - 0.375f, 5.0f, 0.75f);
    }
}
