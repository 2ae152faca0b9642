#pragma once

#include "dsp/filters/FilterFactory.h"

namespace plvq
{
/** The product's filter factory: the types of an input equaliser band. A band's "type" property
    is the type index: 0 master gain (hidden), 1 high pass, 2 low pass, 3 peak, 4 band stop,
    5 band pass. The filter chooser lists Peak, Band stop, High pass, Low pass, Band pass.

    Threads: as FilterFactory; the constructor allocates (message thread).
*/
class ThudraFilterFactory : public FilterFactory
{
public:
    ThudraFilterFactory();
};
} // namespace plvq
