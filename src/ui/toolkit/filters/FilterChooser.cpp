/*
 * Builds the add-band popup from the filter factory: each offered prototype is reset to its
 * defaults, its magnitude response is sampled into a FilterChooserEntry placed at the factory's
 * chooser row, and the popup is sized to fit the rows. A global mouse listener, added in the
 * constructor and removed in the destructor, sends every move, drag and release through the
 * desktop's current mouse position into highlightAt and chooseAt, so the rows react even to events
 * that belong to other components.
 */
#include "ui/toolkit/filters/FilterChooser.h"

#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/filters/FilterNames.h"
#include "ui/toolkit/TextFit.h"

#include <cmath>

const juce::String FilterChooser::title { "ADD FILTER BAND" };

FilterChooser::FilterChooser(plvq::FilterFactory& factory)
{
    int bottom = 0;
    for (int i = 0; i < factory.getNumPrototypes(); ++i)
    {
        auto* prototype = factory.prototypes[(size_t) i].get();
        if (prototype == nullptr || prototype->hasTypeFlag(plvq::Filter::TypeFlags::hidden))
            continue;
        // The row comes from the factory, not from i; a prototype that is hidden or not offered
        // gets no row.
        const auto row = factory.getChooserPosition(i);
        if (row < 0)
            continue; // a type the chooser does not offer, whatever its flags say

        auto entry = std::make_unique<FilterChooserEntry>();
        // The same vector first carries the 100 frequencies and, after getMagnitudeResponse, the
        // values the entry draws against its -12..+12 dB axis.
        entry->response.resize(FilterChooserEntry::responsePoints);
        prototype->resetToDefaults();
        // 50 Hz upwards in 100 log-spaced steps to about 9.48 kHz.
        const auto ratio = std::pow(200.0, 1.0 / FilterChooserEntry::responsePoints);
        auto frequency = 50.0;
        for (auto& point : entry->response)
        {
            point = (float) frequency;
            frequency *= ratio;
        }
        // Coefficients are recomputed only when resetting to defaults flagged the prototype; the
        // flag is cleared first.
        if (prototype->dirty)
        {
            prototype->dirty = false;
            prototype->calcCoefficients();
        }
        prototype->getMagnitudeResponse(entry->response);
        entry->responseAxis.minValue = -12.0f;
        entry->responseAxis.maxValue = 12.0f;
        entry->responseAxis.update();
        entry->name = plvq::filterDisplayName(prototype->getName());
        entry->prototypeIndex = i;
        // Rows are 24 px tall below an 18 px title band: row 0 spans y 18..42, row 2 spans 66..90;
        // setting the bounds also runs the entry's resized, which completes its axis.
        entry->setBounds(3, 18 + 24 * row, 109, 24);
        bottom = juce::jmax(bottom, entry->getBottom());
        addAndMakeVisible(*entry);
        entries.add(entry.release());
    }
    // The popup is 3 px taller than the lowest row's bottom; with no rows it is 3 px tall.
    setBounds(0, 0, 115, bottom + 3);
    setOpaque(false);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

FilterChooser::~FilterChooser()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // Entries are deleted from the last to the first while they are still children of the chooser.
    for (int i = entries.size(); --i >= 0;)
        entries.remove(i);
}

juce::Point<int> FilterChooser::mouseNow() const
{
    // The screen position is converted to chooser coordinates, so global events from other
    // components are handled the same as the chooser's own.
    return getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
}

FilterChooserEntry* FilterChooser::entryAt(juce::Point<int> point) const
{
    for (auto* entry : entries)
        if (entry->getBounds().contains(point))
            return entry;
    return nullptr;
}

void FilterChooser::highlightAt(juce::Point<int> point)
{
    const auto* hit = entryAt(point);
    for (auto* entry : entries)
    {
        entry->highlighted = entry == hit;
        entry->repaint();
    }
}

void FilterChooser::chooseAt(juce::Point<int> point)
{
    if (const auto* hit = entryAt(point); hit != nullptr && listener != nullptr)
        listener->filterChosen(hit->prototypeIndex);
}

void FilterChooser::mouseMove(const juce::MouseEvent&)
{
    highlightAt(mouseNow());
}

void FilterChooser::mouseDrag(const juce::MouseEvent&)
{
    highlightAt(mouseNow());
}

void FilterChooser::mouseUp(const juce::MouseEvent& e)
{
    // A release on the chooser itself comes as its own event and again as a global one.
    if (e.eventTime == lastRelease)
        return;
    lastRelease = e.eventTime;
    chooseAt(mouseNow());
}

void FilterChooser::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    juce::Path outline;
    outline.addRoundedRectangle(2.0f, 2.0f, juce::jmax(w - 4.0f, 0.0f), juce::jmax(h - 4.0f, 0.0f), 6.0f, 6.0f, false,
                                true, true, true);
    const auto text = plvq::getSchemeColour(this, plvq::idPopupText);
    g.setColour(plvq::getSchemeColour(this, plvq::idPopupBackground));
    g.fillPath(outline);
    g.setColour(text.withAlpha((juce::uint8) 0x99));
    g.strokePath(outline, juce::PathStrokeType(0.8f));
    g.setColour(text);
    g.setFont(juce::Font("NQBook", 13.0f, juce::Font::plain).withExtraKerningFactor(0.03f));
    plvq::TextFit::drawText(g, *this, title, juce::Rectangle<float>(5.0f, 2.0f, juce::jmax(w - 4.0f, 0.0f), 15.0f),
                      juce::Justification::topLeft, false);
}
