// The host-parameter traffic of plvq::PluginProcessor: binding, tree to host inside change
// gestures, and host to tree on the timer. Message thread only.

#include "frame/HostParam.h"
#include "frame/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
namespace
{
/** A change gesture stays open until the edits have paused this long (timer time, seconds). */
constexpr double gestureEndPauseSeconds = 0.1;

bool isAnyMouseButtonDown()
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}
} // namespace

void PluginProcessor::createHostParameters(int numHostParameters)
{
    for (int i = 0; i < numHostParameters; ++i)
    {
        // JUCE's parameter list owns it; its index there is i.
        auto* parameter = new HostParam(i);
        hostParameters.push_back(parameter);
        addParameter(parameter);
    }
}

void PluginProcessor::endAllGestures()
{
    const juce::ScopedLock lock(gestureLock);

    // A gesture-end listener may open a gesture again; the loop ends those too.
    while (! openGestures.empty())
    {
        const auto indices = openGestures;
        openGestures.clear();

        for (const int index : indices)
            if (index >= 0 && index < static_cast<int>(hostParameters.size()))
                hostParameters[static_cast<size_t>(index)]->endChangeGesture();
    }
}

void PluginProcessor::bindHostParameter(juce::ValueTree tree,
                                        const juce::Identifier& property,
                                        const ParameterRange* range,
                                        const juce::String& name,
                                        const juce::String& shortName,
                                        int index)
{
    if (index < 0 || index >= static_cast<int>(hostParameters.size()))
        return;

    // The host's default is whatever the property holds now (0 when it is unset).
    const auto defaultInOwnUnits = static_cast<float>(static_cast<double>(tree.getProperty(property)));
    hostParameters[static_cast<size_t>(index)]->bind(this, tree, property, range, name, shortName, index,
                                                     defaultInOwnUnits);
}

void PluginProcessor::sendParameterChangeToHost(int index, float normalisedValue)
{
    if (index < 0 || index >= static_cast<int>(hostParameters.size()) || loadingPresetFile.load())
        return;

    auto* parameter = hostParameters[static_cast<size_t>(index)];

    {
        const juce::ScopedLock lock(gestureLock);
        if (openGestures.insert(index).second)
            parameter->beginChangeGesture();
    }

    lastHostChangeTime = runningTime;
    parameter->sendValueChangedMessageToListeners(HostParam::toHostValue(normalisedValue));
}

void PluginProcessor::announceHostParameterValues()
{
    for (auto* parameter : hostParameters)
        if (parameter->isBound() && parameter->isShownToHost())
            parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

void PluginProcessor::updateGuiData()
{
    if (loadingPresetFile.load())
        return;

    for (auto* parameter : hostParameters)
        parameter->writeHostValueToTree();

    if (runningTime - lastHostChangeTime >= gestureEndPauseSeconds && ! isAnyMouseButtonDown())
        endAllGestures();

    if (hostDisplayUpdatePending)
    {
        hostDisplayUpdatePending = false;
        updateHostDisplay(ChangeDetails().withProgramChanged(true));
    }
}
} // namespace plvq
