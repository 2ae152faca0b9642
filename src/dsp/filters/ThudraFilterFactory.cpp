/*
 * Registers the input equaliser's six prototypes. Their order fixes the type indices, and the
 * second argument fixes the chooser order. The gain stage is hidden by its flags, so it gets -1
 * whatever is passed. Peak, at type index 3, is listed first.
 */
#include "dsp/filters/ThudraFilterFactory.h"

#include "dsp/filters/GainFilter.h"
#include "dsp/filters/VariFilterBandpass.h"
#include "dsp/filters/VariFilterBandstop.h"
#include "dsp/filters/VariFilterHighpass.h"
#include "dsp/filters/VariFilterLowpass.h"
#include "dsp/filters/VariFilterPeak.h"

namespace plvq
{
ThudraFilterFactory::ThudraFilterFactory()
{
    // Type indices are stored in states: never reorder these.
    addPrototype(std::make_unique<GainFilter>(), -1);
    addPrototype(std::make_unique<VariFilterHighpass>(), 2);
    addPrototype(std::make_unique<VariFilterLowpass>(), 3);
    addPrototype(std::make_unique<VariFilterPeak>(), 0);
    addPrototype(std::make_unique<VariFilterBandstop>(), 1);
    addPrototype(std::make_unique<VariFilterBandpass>(), 4);
}
} // namespace plvq
