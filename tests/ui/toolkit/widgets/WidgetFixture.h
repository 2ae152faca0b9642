#pragma once

#include "support/MessageLoop.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/MouseInput.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"

#include <memory>

namespace testing_support
{
/** A bare editor with scripted services and a scheme of distinct opaque colours, for the controls
    of the toolkit: tests put a control into the editor (or into a holder inside it) and probe it. */
class WidgetTest : public ProcessorTest
{
protected:
    static constexpr juce::uint32 textMain = 0xff102030;
    static constexpr juce::uint32 rail = 0xff20c040;
    static constexpr juce::uint32 selection = 0xffe02020;
    static constexpr juce::uint32 selectionDisabled = 0xff808000;
    static constexpr juce::uint32 handle = 0xff2040e0;
    static constexpr juce::uint32 popupBackground = 0xfff0f0d0;
    static constexpr juce::uint32 popupText = 0xff303030;
    static constexpr juce::uint32 backgroundTop = 0xff40a0a0;
    static constexpr juce::uint32 backgroundMiddle = 0xffa040a0;

    WidgetTest()
    {
        writeScheme("Widgets", { { plvq::idTextMain, textMain },
                                 { plvq::idBackgroundBottom, rail },
                                 { plvq::idSelectionMain, selection },
                                 { plvq::idSelectionDisabled, selectionDisabled },
                                 { plvq::idHandle, handle },
                                 { plvq::idPopupBackground, popupBackground },
                                 { plvq::idPopupText, popupText },
                                 { plvq::idBackgroundTop, backgroundTop },
                                 { plvq::idBackgroundMiddle, backgroundMiddle } });
        globalParams().setProperty(plvq::idGuiColorScheme, "Widgets", nullptr);
        editor = std::make_unique<BareEditor>(*processor);
        auto owned = std::make_unique<ScriptedUiServices>();
        services = owned.get();
        editor->setUiServices(std::move(owned));
    }

    ~WidgetTest() override
    {
        editor.reset();
        runMessageLoopFor(5); // lets the modal manager delete popups closed on the way
    }

    std::unique_ptr<BareEditor> editor;
    ScriptedUiServices* services = nullptr;
};

/** Whether the colours agree within tolerance in every channel. */
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace testing_support
