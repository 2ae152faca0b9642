#include "ui/toolkit/TextFit.h"

#include "ui/toolkit/ComponentsInFront.h"
#include "ui/toolkit/EmbeddedFonts.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/GUIBlocker.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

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
    /** Set while a widget near a text is drawn to see what it covers: its own texts are
        left out, since texts running into each other are judged by the pane rule. */
    bool probing = false;
    /** The component whose paintOverChildren is drawing, if any. */
    const juce::Component* overChildrenOf = nullptr;
    /** The component drawing texts over marks of its own, and those marks in its pixels. */
    const juce::Component* marksOf = nullptr;
    std::vector<juce::Rectangle<float>> marks;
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

/** The width of what front draws solidly within area (given in front's pixels): pixels at least
    half opaque that belong to a block of at least 1.5 x 1.5 px, so that a thin line across a text
    (a curve, a threshold line) does not count, while the edge of a handle's disc or of a button's
    face does; 0 when nothing solid is drawn there. The component is drawn into an image of its
    own at twice the size, with recording paused and without its texts. */
float solidWidthWithin (const juce::Component& front, juce::Rectangle<float> area)
{
    constexpr int scale = 2;
    constexpr int block = 3; // image pixels: 1.5 px, more than a 1 px line covers at any position
    // The blocks are found around the area too, so that a face reaching just into it counts.
    const auto box = area.expanded ((float) block / (float) scale).getSmallestIntegerContainer();

    if (area.isEmpty() || box.isEmpty())
        return 0.0f;

    juce::Image image (juce::Image::ARGB, box.getWidth() * scale, box.getHeight() * scale, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation ((float) -box.getX(), (float) -box.getY())
                            .scaled ((float) scale));
        const juce::ScopedValueSetter<bool> paused (recorder().on, false);
        const juce::ScopedValueSetter<bool> probing (recorder().probing, true);
        // Drawing changes nothing the component shows; JUCE only offers it on a mutable one.
        const_cast<juce::Component&> (front).paintEntireComponent (g, true);
    }

    const auto width = image.getWidth();
    const auto height = image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Running sums of the covered pixels, so that every block is one lookup.
    std::vector<int> sums ((size_t) ((width + 1) * (height + 1)), 0);
    const auto at = [width] (int x, int y) { return (size_t) (y * (width + 1) + x); };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sums[at (x + 1, y + 1)] = (pixels.getPixelColour (x, y).getAlpha() >= 128 ? 1 : 0) + sums[at (x, y + 1)]
                                      + sums[at (x + 1, y)] - sums[at (x, y)];

    std::vector<bool> solid ((size_t) (width * height), false);

    for (int y = 0; y + block <= height; ++y)
        for (int x = 0; x + block <= width; ++x)
            if (sums[at (x + block, y + block)] - sums[at (x, y + block)] - sums[at (x + block, y)] + sums[at (x, y)]
                == block * block)
                for (int dy = 0; dy < block; ++dy)
                    for (int dx = 0; dx < block; ++dx)
                        solid[(size_t) ((y + dy) * width + x + dx)] = true;

    auto left = std::numeric_limits<float>::max();
    auto right = std::numeric_limits<float>::lowest();

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const juce::Point<float> centre { (float) box.getX() + ((float) x + 0.5f) / (float) scale,
                                              (float) box.getY() + ((float) y + 0.5f) / (float) scale };

            if (solid[(size_t) (y * width + x)] && area.contains (centre))
            {
                left = juce::jmin (left, centre.x);
                right = juce::jmax (right, centre.x);
            }
        }
    }

    return left <= right ? right - left + 1.0f / (float) scale : 0.0f;
}

bool isControl (const juce::Component& component)
{
    return dynamic_cast<const juce::Button*> (&component) != nullptr
           || dynamic_cast<const juce::ComboBox*> (&component) != nullptr
           || dynamic_cast<const juce::Slider*> (&component) != nullptr;
}

/** Whether the cover of a modal page lies in front of the component: what it covers is hidden on
    purpose while the page shows. */
bool isBehindModalCover (const juce::Component& component)
{
    bool covered = false;
    forEachComponentInFront (component, recorder().overChildrenOf != &component,
                             [&covered] (const juce::Component& front)
                             {
                                 const auto isCover = dynamic_cast<const GUIBlocker*> (&front) != nullptr;
                                 covered = covered || (front.isVisible() && isCover);
                             });
    return covered;
}

/** Every visible widget drawn after the text that draws solidly over shown (the part of the
    text's ink that shows, in the component's pixels) or right beside it along the line, and every
    control beside it in its parent drawn before it that does so, with the width it covers. A
    component spanning the whole of the text's component is a layer of the display (a band's view
    drawing its response curve): a curve may cross a label, so only the layer's children (its
    handles) count. */
std::vector<std::pair<const juce::Component*, float>> findWidgetsAgainst (const juce::Component& component,
                                                                          juce::Rectangle<float> shown)
{
    std::vector<std::pair<const juce::Component*, float>> found;

    if (shown.isEmpty())
        return found;

    const auto near = shown.expanded (TextFit::widgetClearancePx, 0.0f);
    const auto measure = [&] (const juce::Component& front)
    {
        const auto covered = front.getLocalArea (&component, near).getIntersection (front.getLocalBounds().toFloat());

        if (covered.getWidth() <= 0.25f || covered.getHeight() <= 1.0f)
            return;

        if (const auto width = solidWidthWithin (front, covered); width > 0.0f)
            found.emplace_back (&front, width);
    };

    // Texts drawn over the component's children (in its paintOverChildren) cannot be hidden by them.
    forEachWidgetInFront (component, recorder().overChildrenOf != &component, measure);

    // A button or a box drawn before the text, beside it in the same parent: the text is drawn
    // whole, but runs into the control's face (a text drawn on the control, inside its bounds, is
    // its caption).
    if (auto* parent = component.getParentComponent())
    {
        const auto inParent = parent->getLocalArea (&component, shown);

        for (auto i = 0; i < parent->getIndexOfChildComponent (&component); ++i)
            if (auto* control = parent->getChildComponent (i); isControl (*control) && control->isVisible()
                                                                && ! control->getBounds().toFloat().contains (inParent))
                measure (*control);
    }

    return found;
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

TextFit::ScopedOverChildren::ScopedOverChildren (const juce::Component& component)
    : previous (std::exchange (recorder().overChildrenOf, &component))
{
}

TextFit::ScopedOverChildren::~ScopedOverChildren()
{
    recorder().overChildrenOf = previous;
}

TextFit::ScopedPause::ScopedPause() : wasRecording (std::exchange (recorder().on, false))
{
}

TextFit::ScopedPause::~ScopedPause()
{
    recorder().on = wasRecording;
}

TextFit::ScopedMarks::ScopedMarks (const juce::Component& component, std::vector<juce::Rectangle<float>> marks)
    : previousComponent (std::exchange (recorder().marksOf, &component)),
      previousMarks (std::exchange (recorder().marks, std::move (marks)))
{
}

TextFit::ScopedMarks::~ScopedMarks()
{
    recorder().marksOf = previousComponent;
    recorder().marks = std::move (previousMarks);
}

bool TextFit::isProbing() noexcept
{
    return recorder().probing;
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

    if (! recorder().probing)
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

    if (! recorder().probing)
        g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
}

void TextFit::drawArrangement (juce::Graphics& g, const juce::Component& component,
                               const juce::GlyphArrangement& arrangement, const juce::String& text,
                               const juce::Font& font, juce::Rectangle<float> area)
{
    if (isRecording())
        check (component, arrangement, text, font, area, g.getClipBounds(), {});

    if (! recorder().probing)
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

    // The ink must show whole: within what the component shows of itself (its bounds cut by every
    // ancestor's), on every side. A label on the last tick of an axis is the usual case: its box
    // reaches past the graph's edge. (A clip a component sets itself, such as a list's over its
    // scrolling rows, may cut what scrolls out of view.)
    juce::Path outlines;
    laidOut.createPath (outlines);
    const auto inkBounds = outlines.getBounds();

    if (inkBounds.isEmpty())
        return;

    const auto inkInComponent = inkBounds.transformedBy (textToComponent);
    const auto visible = visibleArea (component);
    const auto overflow = visible.isEmpty()
                              ? juce::jmax (inkInComponent.getWidth(), inkInComponent.getHeight())
                              : std::max ({ visible.getX() - inkInComponent.getX(),
                                            inkInComponent.getRight() - visible.getRight(),
                                            visible.getY() - inkInComponent.getY(),
                                            inkInComponent.getBottom() - visible.getBottom() });

    if (overflow > 0.25f)
        note (Misfit::clipped, overflow);

    // A tick or a grid line drawn across a text makes it hard to read.
    if (recorder().marksOf == &component)
    {
        for (const auto& mark : recorder().marks)
        {
            const auto across = mark.getIntersection (inkInComponent);

            if (across.getWidth() > 0.0f && across.getHeight() > 0.0f)
            {
                note (Misfit::overlapping, across.getWidth(), "<a mark of its graph>");
                break;
            }
        }
    }

    // Whatever is drawn after the text over its ink hides it: a handle or a button among the
    // component's own children, or among the later siblings of the component or of any ancestor.
    // Measured on the ink the component would show without a clip of its own, since a widget
    // over a part of the text (a ruler's value box) is often why the component clips it there.
    if (! isBehindModalCover (component))
        for (const auto& [front, coveredPx] : findWidgetsAgainst (component, inkInComponent.getIntersection (visible)))
            note (Misfit::overlapping, coveredPx, "<" + describeComponent (*front) + ">");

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

    // Buttons, boxes and knobs in front of the text's component hide what they cover, drawn or not.
    if (auto* parent = component.getParentComponent())
    {
        const auto inParent = parent->getLocalArea (&component, shown);

        for (auto i = parent->getIndexOfChildComponent (&component) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* front = parent->getChildComponent (i);
            const auto common = front->getBounds().toFloat().getIntersection (inParent);

            if (isControl (*front) && front->isVisible() && common.getWidth() > 0.25f && common.getHeight() > 1.0f)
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
