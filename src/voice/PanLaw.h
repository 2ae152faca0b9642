#pragma once

#include <cmath>

namespace plvq
{
/** The voice's pan law with its coefficient cache: a stereo pair (L, R) becomes
    left = leftFromLeft L + leftFromRight R, right = rightFromLeft L + rightFromRight R, and a mono
    source x becomes monoLeft x, monoRight x (the stereo mix with L = R = x).

    Panning toward one side keeps that side's channel, attenuated to sqrt 0.5 at full pan, folds
    the other channel in with a weight rising to sqrt 0.5 and fades the far side out; a mono source
    reaches the near side at sqrt 2 at full pan. Values beyond -1..1 are clamped for the
    coefficients only; the cache keeps the value as read, so a steady pan costs no square root.
    A NaN pan gives the centre coefficients.

    Threads: the audio thread of the voice that owns it. Pan -1 full left .. +1 full right.
*/
struct PanLaw
{
    float lastPan = 0.0f;
    float leftFromLeft = 1.0f, leftFromRight = 0.0f, rightFromLeft = 0.0f, rightFromRight = 1.0f;
    float monoLeft = 1.0f, monoRight = 1.0f;

    /** Makes the coefficients those of pan p (nothing when p equals the cached value). */
    void update (float p) noexcept
    {
        if (p == lastPan)
            return;

        lastPan = p;
        if (p < 0.0f)
        {
            const float q = p > -1.0f ? p : -1.0f;
            leftFromLeft = std::sqrt (1.0f + q / 2.0f);
            leftFromRight = std::sqrt (-q / 2.0f);
            rightFromLeft = 0.0f;
            rightFromRight = std::sqrt (1.0f + q);
        }
        else if (p > 0.0f)
        {
            const float q = p < 1.0f ? p : 1.0f;
            leftFromLeft = std::sqrt (1.0f - q);
            leftFromRight = 0.0f;
            rightFromLeft = std::sqrt (q / 2.0f);
            rightFromRight = std::sqrt (1.0f - q / 2.0f);
        }
        else
        {
            leftFromLeft = 1.0f;
            leftFromRight = 0.0f;
            rightFromLeft = 0.0f;
            rightFromRight = 1.0f;
        }
        monoLeft = leftFromLeft + leftFromRight;
        monoRight = rightFromLeft + rightFromRight;
    }

    /** Rows 0 and 1 hold channels 0 and 1 in, left and right out; pan holds one value per sample.
        Each stretch of samples whose pan equals the cached one runs with the coefficients in
        registers, so the compiler can vectorise it; per sample the products and the sum are
        those of the plain per-sample form. */
    void processStereo (float* left, float* right, const float* pan, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples;)
        {
            update (pan[i]);
            const int end = endOfSteadyPan (pan, i + 1, numSamples);
            const float ll = leftFromLeft, lr = leftFromRight, rl = rightFromLeft, rr = rightFromRight;
            float* __restrict l = left;
            float* __restrict r = right;
            for (int j = i; j < end; ++j)
            {
                const float x = l[j], y = r[j];
                l[j] = ll * x + lr * y;
                r[j] = rl * x + rr * y;
            }
            i = end;
        }
    }

    /** Row 0 holds the mono signal in, left out; right is written without being read. */
    void processMono (float* left, float* right, const float* pan, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples;)
        {
            update (pan[i]);
            const int end = endOfSteadyPan (pan, i + 1, numSamples);
            const float ml = monoLeft, mr = monoRight;
            float* __restrict l = left;
            float* __restrict r = right;
            for (int j = i; j < end; ++j)
            {
                const float x = l[j];
                l[j] = ml * x;
                r[j] = mr * x;
            }
            i = end;
        }
    }

    /** processMono for a pan that holds over the whole row. */
    void processMonoAt (float pan, float* left, float* right, int numSamples) noexcept
    {
        update (pan);
        const float ml = monoLeft, mr = monoRight;
        float* __restrict l = left;
        float* __restrict r = right;
        for (int j = 0; j < numSamples; ++j)
        {
            const float x = l[j];
            l[j] = ml * x;
            r[j] = mr * x;
        }
    }

private:
    /** The first index from `from` on whose pan differs from the cached one (a NaN always does,
        as update then runs again for it, like the per-sample form). */
    int endOfSteadyPan (const float* pan, int from, int numSamples) const noexcept
    {
        while (from < numSamples && pan[from] == lastPan)
            ++from;
        return from;
    }
};
} // namespace plvq
