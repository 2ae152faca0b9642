#include "dsp/analysis/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace plvq
{
namespace
{
// Everything in FFTW except fftwf_execute touches the planner's shared state.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

struct RealFft::Plan
{
    fftwf_plan handle = nullptr;
};

RealFft::RealFft (int requestedSize, Planning planning) : plan (std::make_unique<Plan>())
{
    size = std::max (2, requestedSize + (requestedSize & 1));

    std::lock_guard<std::mutex> lock (plannerMutex());
    input = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) size));
    output = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) (size + 2)));

    if (input == nullptr || output == nullptr)
    {
        fftwf_free (input);
        fftwf_free (output);
        throw std::bad_alloc();
    }

    // Out of place, so FFTW keeps the input intact; measuring overwrites both arrays, which
    // is why they are cleared after planning.
    const unsigned flags = (planning == Planning::measure ? FFTW_MEASURE : FFTW_ESTIMATE) | FFTW_PRESERVE_INPUT;
    plan->handle = fftwf_plan_dft_r2c_1d (size, input, reinterpret_cast<fftwf_complex*> (output), flags);

    if (plan->handle == nullptr)
    {
        fftwf_free (input);
        fftwf_free (output);
        throw std::runtime_error ("FFTW could not plan a real transform");
    }

    std::fill (input, input + size, 0.0f);
    std::fill (output, output + size + 2, 0.0f);
}

RealFft::~RealFft()
{
    std::lock_guard<std::mutex> lock (plannerMutex());
    fftwf_destroy_plan (plan->handle);
    fftwf_free (input);
    fftwf_free (output);
}

void RealFft::perform() noexcept
{
    fftwf_execute (plan->handle);

    // FFTW leaves bins 0 .. size/2 as complex pairs, which already is the ordered layout from
    // bin 1 on; bin 0's imaginary slot (always 0) takes the Nyquist term.
    output[1] = output[size];
}

void RealFft::perform (const float* signal, float* spectrum) noexcept
{
    std::memcpy (input, signal, sizeof (float) * (size_t) size);
    perform();
    std::memcpy (spectrum, output, sizeof (float) * (size_t) size);
}
} // namespace plvq
