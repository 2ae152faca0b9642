#pragma once

/** Hears which filter type the user chose in a FilterChooser: the index of the prototype in the
    filter factory. The listener closes the chooser's popup. Message thread. */
class FilterChooserListener
{
public:
    virtual ~FilterChooserListener() = default;

    virtual void filterChosen(const int& prototypeIndex) = 0;
};
