#pragma once

/** One point of the detector signal shown by the trigger display: the smallest and largest value
    of an interval, linear. 16 bytes in this layout in the blob "trig" / "pretrigsignal" / "vd",
    native byte order. Plain data, any thread. */
struct PreTriggerPoint
{
    double time = 0.0;   ///< seconds on the running clock: the start of the interval
    float lower = 0.0f;  ///< smallest detector value in the interval
    float upper = 0.0f;  ///< largest detector value in the interval, never below lower
};

static_assert (sizeof (PreTriggerPoint) == 16, "the pre-trigger blob holds 16-byte records");
