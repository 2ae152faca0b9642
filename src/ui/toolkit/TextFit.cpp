#include "ui/toolkit/TextFit.h"

#include "ui/toolkit/EmbeddedFonts.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/PluginEditor.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace plvq
{
namespace
{
const juce::Identifier userTextProperty { "thudra3UserText" };

/** Where a text's ink went, to find texts that run into each other. */
struct Ink
{
    const juce::Component* pane;
    const juce::Component* component;
    juce::String text;
    juce::Rectangle<float> area; // in the editor's pixels
};

struct Recorder
{
    bool on = false;
    std::vector<TextFit::Note> notes;
    std::vector<Ink> inks;
};

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

juce::String className (const void* object, const std::type_info& type)
{
    if (object == nullptr)
        return {};

    int status = 0;
    std::unique_ptr<char, decltype (&std::free)> name (abi::__cxa_demangle (type.name(), nullptr, nullptr, &status),
                                                       &std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (type.name());
}

/** The nearest enclosing pane below the editor; null when there is none. */
const juce::Component* findPane (const juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (dynamic_cast<const PluginEditor*> (parent) != nullptr)
            break;

        if (dynamic_cast<const PluginComponent*> (parent) != nullptr)
            return parent;
    }

    return nullptr;
}

/** "Pane > Class 'name'": the nearest enclosing pane, then the component itself. */
juce::String describeComponent (const juce::Component& component)
{
    auto result = className (&component, typeid (component));

    if (component.getName().isNotEmpty())
        result << " '" << component.getName() << "'";

    if (auto* pane = findPane (component))
        return className (pane, typeid (*pane)) + " > " + result;

    return result;
}

/** What the component shows of itself: its bounds cut by every ancestor's. */
juce::Rectangle<float> visibleArea (const juce::Component& component)
{
    auto visible = component.getLocalBounds().toFloat();

    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        visible = visible.getIntersection (component.getLocalArea (parent, parent->getLocalBounds()).toFloat());

    return visible;
}

/** The characters that show (whitespace left out), in order. */
juce::String visibleCharacters (const juce::GlyphArrangement& glyphs)
{
    juce::String result;

    for (auto& glyph : glyphs)
        if (! glyph.isWhitespace())
            result << juce::String::charToString (glyph.getCharacter());

    return result;
}

juce::String visibleCharacters (const juce::String& text)
{
    juce::String result;

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();

        if (! juce::CharacterFunctions::isWhitespace (c) && c != 0xa0 && c != 0x2007 && c != 0x202f)
            result << juce::String::charToString (c);
    }

    return result;
}

float widthOfVisibleGlyphs (const juce::GlyphArrangement& glyphs)
{
    float width = 0.0f;

    for (auto& glyph : glyphs)
        if (! glyph.isWhitespace())
            width += glyph.getRight() - glyph.getLeft();

    return width;
}

int countLines (const juce::GlyphArrangement& glyphs)
{
    juce::Array<float> baselines;

    for (auto& glyph : glyphs)
        if (! glyph.isWhitespace())
            baselines.addIfNotAlreadyThere (std::round (glyph.getBaselineY() * 8.0f));

    return baselines.size();
}

void addNote (TextFit::Note note)
{
    auto& notes = recorder().notes;

    if (std::find (notes.begin(), notes.end(), note) == notes.end())
        notes.push_back (std::move (note));
}
} // namespace

bool TextFit::Note::operator== (const Note& that) const
{
    return misfit == that.misfit && text == that.text && component == that.component && area == that.area;
}

void TextFit::startRecording()
{
    recorder().on = true;
    recorder().notes.clear();
    recorder().inks.clear();
}

std::vector<TextFit::Note> TextFit::stopRecording()
{
    recorder().on = false;
    recorder().inks.clear();
    return std::exchange (recorder().notes, {});
}

bool TextFit::isRecording() noexcept
{
    return recorder().on;
}

void TextFit::markAsUserText (juce::Component& component, bool isUserText)
{
    if (isUserText)
        component.getProperties().set (userTextProperty, true);
    else
        component.getProperties().remove (userTextProperty);
}

bool TextFit::isUserText (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains (userTextProperty))
            return true;

    return false;
}

//==============================================================================
void TextFit::drawText (juce::Graphics& g, const juce::Component& component, const juce::String& text,
                        juce::Rectangle<float> area, juce::Justification justification, bool useEllipsis,
                        const juce::AffineTransform& textToComponent)
{
    if (isRecording() && text.isNotEmpty())
    {
        juce::GlyphArrangement laidOut;
        laidOut.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, area.getWidth(), useEllipsis);
        laidOut.justifyGlyphs (0, laidOut.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               justification);
        check (component, laidOut, text, g.getCurrentFont(), area, g.getClipBounds(), textToComponent);
    }

    g.drawText (text, area, justification, useEllipsis);
}

void TextFit::drawFittedText (juce::Graphics& g, const juce::Component& component, const juce::String& text,
                              juce::Rectangle<int> area, juce::Justification justification, int maximumLines,
                              float minimumHorizontalScale, const juce::AffineTransform& textToComponent)
{
    if (isRecording() && text.isNotEmpty() && ! area.isEmpty())
    {
        const auto box = area.toFloat();
        juce::GlyphArrangement laidOut;
        laidOut.addFittedText (g.getCurrentFont(), text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                               justification, maximumLines, minimumHorizontalScale);
        check (component, laidOut, text, g.getCurrentFont(), box, g.getClipBounds(), textToComponent);
    }

    g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
}

void TextFit::drawArrangement (juce::Graphics& g, const juce::Component& component,
                               const juce::GlyphArrangement& arrangement, const juce::String& text,
                               const juce::Font& font, juce::Rectangle<float> area)
{
    if (isRecording())
        check (component, arrangement, text, font, area, g.getClipBounds(), {});

    arrangement.draw (g);
}

//==============================================================================
void TextFit::check (const juce::Component& component, const juce::GlyphArrangement& laidOut,
                     const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                     juce::Rectangle<int> clip, const juce::AffineTransform& textToComponent)
{
    if (text.trim().isEmpty() || isUserText (component))
        return;

    // Places are told in the editor's pixels (in the outermost component's without an editor).
    const juce::Component* editor = component.findParentComponentOfClass<PluginEditor>();

    if (editor == nullptr)
        editor = component.getTopLevelComponent();

    auto inEditor = [&] (juce::Rectangle<float> r) { return editor->getLocalArea (&component, r.transformedBy (textToComponent)); };
    auto note = [&] (Misfit misfit, float excessPx, const juce::String& other = {})
    {
        addNote ({ misfit, text, describeComponent (component), inEditor (area).getSmallestIntegerContainer(),
                   juce::jmax (0.0f, excessPx), other });
    };

    // Every character must come from the embedded faces: any other is drawn from a system font,
    // if one has it, found by a scan of all of them.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();

        if (c != '\n' && c != '\r' && c != '\t' && embeddedFonts::lacksCharacter (font, c))
        {
            note (Misfit::missingGlyph, 0.0f);
            break;
        }
    }

    // The natural layout: every line at full width, unbroken.
    const auto naturalFont = font.withHorizontalScale (1.0f);
    const auto lines = juce::StringArray::fromLines (text);
    juce::GlyphArrangement natural;
    float widestLine = 0.0f;

    for (const auto& line : lines)
    {
        juce::GlyphArrangement one;
        one.addLineOfText (naturalFont, line.trim(), 0.0f, 0.0f);
        widestLine = juce::jmax (widestLine, one.getBoundingBox (0, -1, true).getWidth());
        natural.addGlyphArrangement (one);
    }

    const auto excess = widestLine - area.getWidth();

    if (visibleCharacters (laidOut) != visibleCharacters (text))
        note (Misfit::cut, excess);
    else if (widthOfVisibleGlyphs (laidOut) < 0.995f * widthOfVisibleGlyphs (natural))
        note (Misfit::squeezed, excess);
    else if (countLines (laidOut) > lines.size())
        note (Misfit::wrapped, excess);

    // The ink must stay within what the component shows, along the line.
    juce::Path outlines;
    laidOut.createPath (outlines);
    const auto inkBounds = outlines.getBounds();

    if (inkBounds.isEmpty())
        return;

    const auto start = juce::Point<float> (inkBounds.getX(), inkBounds.getCentreY()).transformedBy (textToComponent);
    const auto end = juce::Point<float> (inkBounds.getRight(), inkBounds.getCentreY()).transformedBy (textToComponent);
    const auto visible = visibleArea (component);
    const auto alongX = std::abs (end.x - start.x) >= std::abs (end.y - start.y);
    const auto low = alongX ? juce::jmin (start.x, end.x) : juce::jmin (start.y, end.y);
    const auto high = alongX ? juce::jmax (start.x, end.x) : juce::jmax (start.y, end.y);
    const auto visibleLow = alongX ? visible.getX() : visible.getY();
    const auto visibleHigh = alongX ? visible.getRight() : visible.getBottom();
    const auto overflow = juce::jmax (visibleLow - low, high - visibleHigh);

    if (overflow > 0.25f)
        note (Misfit::clipped, overflow);

    // Texts of one pane keep clear of each other, where they show.
    const auto shown = inkBounds.getIntersection (clip.toFloat()).transformedBy (textToComponent).getIntersection (visible);

    if (shown.isEmpty())
        return;

    const Ink ink { findPane (component), &component, text, editor->getLocalArea (&component, shown) };
    auto& inks = recorder().inks;

    // Two texts closer than this along a line read as one ("rangefull").
    constexpr float minimumGapPx = 2.5f;

    for (const auto& other : inks)
    {
        if (other.pane != ink.pane || other.component == ink.component)
            continue;

        const auto common = other.area.expanded (minimumGapPx, 0.0f).getIntersection (ink.area);

        if (common.getWidth() > 0.0f && common.getHeight() > 1.0f)
            note (Misfit::overlapping, common.getWidth(), other.text);
    }

    // Buttons, boxes and knobs in front of the text's component hide what they cover.
    if (auto* parent = component.getParentComponent())
    {
        const auto inParent = parent->getLocalArea (&component, shown);

        for (auto i = parent->getIndexOfChildComponent (&component) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* front = parent->getChildComponent (i);
            const auto isControl = dynamic_cast<const juce::Button*> (front) != nullptr
                                   || dynamic_cast<const juce::ComboBox*> (front) != nullptr
                                   || dynamic_cast<const juce::Slider*> (front) != nullptr;
            const auto common = front->getBounds().toFloat().getIntersection (inParent);

            if (isControl && front->isVisible() && common.getWidth() > 0.25f && common.getHeight() > 1.0f)
                note (Misfit::overlapping, common.getWidth(), "<" + describeComponent (*front) + ">");
        }
    }

    const auto seen = std::find_if (inks.begin(), inks.end(), [&ink] (const Ink& i)
                                    { return i.component == ink.component && i.text == ink.text && i.area == ink.area; });

    if (seen == inks.end())
        inks.push_back (ink);
}

juce::String TextFit::describe (const Note& note)
{
    static const char* const names[] { "cut", "squeezed", "wrapped", "clipped", "missing glyph", "overlapping" };
    const auto& a = note.area;
    auto line = juce::String (names[(int) note.misfit]) + ": \"" + note.text.replace ("\n", "\\n") + "\" in "
                + note.component + " at " + juce::String (a.getX()) + "," + juce::String (a.getY()) + " "
                + juce::String (a.getWidth()) + "x" + juce::String (a.getHeight());

    if (note.misfit == Misfit::overlapping)
        line << ", " << juce::String (note.excessPx, 1) << " px too close to \"" << note.other.replace ("\n", "\\n")
             << "\"";
    else if (note.misfit != Misfit::missingGlyph)
        line << ", " << juce::String (note.excessPx, 1) << " px too wide";

    return line;
}
} // namespace plvq
