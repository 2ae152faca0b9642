/*
 * Produces the text and editing rules for the layer table's cells, and writes typed values back to
 * the layers. Cells show a label, a peak, peak plus gain, or gain, with decibel numbers formatted
 * by formatLayerTableNumber; only sample layers have a peak. Committing parses the typed text
 * through the layer gain range and writes it to each valid given layer with the undo manager.
 */
#include "ui/layers/LayerTableEdits.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"

#include <cmath>

namespace plvq
{
namespace
{
/** Peaks at or below this level show as "-inf". */
constexpr float silentPeakDb = -200.0f;

float readFloat(const juce::ValueTree& layer, const juce::Identifier& key)
{
    const auto value = static_cast<float>(static_cast<double>(layer.getProperty(key, 0.0)));
    // NaN or infinity becomes 0, and a missing property reads as 0.
    return std::isfinite(value) ? value : 0.0f;
}

float clampToLayerGain(float valueDb)
{
    return rangeLayerGain.clampValue(valueDb);
}
} // namespace

juce::String LayerTableCellText::joined() const
{
    // Without a unit the cell shows the value alone; otherwise the two are joined by the single
    // character 0x2009.
    return unit.isEmpty() ? value : value + juce::String::charToString(0x2009) + unit;
}

juce::String formatLayerTableNumber(float valueDb)
{
    const auto size = std::abs(valueDb);
    // Infinity keeps its sign, and NaN reads as "-inf".
    if (! std::isfinite(valueDb))
        return valueDb > 0.0f ? "inf" : "-inf";
    // Each limit sits where rounding would spill into the next band's width; e.g. 9.996 would
    // print as 10.00, so it gets one place: 10.0. Likewise 3.14159 gives "3.14", -12.34 gives
    // "-12.3", 123.6 gives "124", and anything under 0.005 in size shows "0".
    if (size < 0.005f)
        return "0";
    if (size < 9.995f)
        return juce::String(valueDb, 2);
    if (size <= 99.95f)
        return juce::String(valueDb, 1);
    return juce::String(juce::roundToInt(valueDb));
}

LayerTableCellText layerTableCellText(const juce::ValueTree& layer, int columnId)
{
    const bool sampleLayer = layer.hasType(idSample);
    const auto peakText = [](float peakDb)
    {
        // Peaks at or below silentPeakDb show "-inf", also after gain is added: a -250 dB peak
        // with +24 dB gain is -226 and still reads "-inf".
        return LayerTableCellText { peakDb <= silentPeakDb ? juce::String("-inf") : formatLayerTableNumber(peakDb),
                                    "dB" };
    };
    switch (columnId)
    {
        case layerTableLabel:
            return { layer.getProperty(idLabel).toString(), {} };
        case layerTablePeak:
            // Non-sample layers show "-" with no unit.
            return sampleLayer ? peakText(readFloat(layer, idMaxPeakGain)) : LayerTableCellText { "-", {} };
        case layerTablePeakPlusGain:
            return sampleLayer ? peakText(readFloat(layer, idMaxPeakGain) + readFloat(layer, idGain))
                               : LayerTableCellText { "-", {} };
        case layerTableGain:
            return { formatLayerTableNumber(readFloat(layer, idGain)), "dB" };
        default:
            // An unknown column gets empty text.
            return {};
    }
}

bool isLayerTableCellEditable(const juce::ValueTree& layer, int columnId)
{
    // Peak alone is never editable; peak plus gain is editable only where a peak exists.
    return columnId == layerTableLabel || columnId == layerTableGain
           || (columnId == layerTablePeakPlusGain && layer.hasType(idSample));
}

void commitLayerTableValue(const std::vector<juce::ValueTree>& layers, int columnId, const juce::String& text,
                           juce::UndoManager* undo)
{
    // An empty entry changes nothing.
    if (text.isEmpty())
        return;
    // The value is parsed once for all layers; the label column ignores it.
    const auto typedDb = clampToLayerGain(rangeLayerGain.getValueForText(text));
    for (auto layer : layers)
    {
        if (! layer.isValid())
            continue;
        switch (columnId)
        {
            case layerTableLabel:
                layer.setProperty(idLabel, text, undo);
                break;
            case layerTableGain:
                layer.setProperty(idGain, static_cast<double>(typedDb), undo);
                break;
            case layerTablePeakPlusGain:
                // The gain that reaches the target is clamped too: a target far above a quiet
                // peak would otherwise ask for more gain than a layer can hold.
                layer.setProperty(idGain, static_cast<double>(clampToLayerGain(typedDb - readFloat(layer, idMaxPeakGain))),
                                  undo);
                break;
            default:
                break;
        }
    }
}
} // namespace plvq
