#pragma once

#include <cstdint>

/** One point of an equaliser spectrum: 16 bytes in this layout in the blobs "eq" / "anlzdatapre"
    and "anlzdatapost" / "vd", native byte order; the last four bytes are zero. Plain data. */
struct SpectrumPoint
{
    double frequencyHz = 0.0;
    float levelDb = 0.0f;
    std::int32_t reserved = 0;
};

static_assert (sizeof (SpectrumPoint) == 16, "the spectrum blobs hold 16-byte records");
