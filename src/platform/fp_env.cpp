#include "platform/fp_env.hpp"

#include <cfenv>
#include <cstdint>

namespace tevu {

namespace {

#if defined(__i386__) || defined(__x86_64__)

// x87 control word: all six exception masks set (bits 0-5), precision control
// 11 = 64-bit significand (bits 8-9), rounding control 00 = nearest even.
constexpr std::uint16_t x87Control = 0x037F;

void setupTargetUnit()
{
    std::uint16_t control = x87Control;
    asm volatile("fldcw %0" : : "m"(control));
#if defined(__SSE__)
    // MXCSR: all six exception masks set (bits 7-12), round to nearest, no
    // flush-to-zero and no denormals-are-zero; sticky flags cleared.
    std::uint32_t mxcsr = 0x1F80;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

#elif defined(__aarch64__)

void setupTargetUnit()
{
    // FPCR = 0: round to nearest even, no trapping exceptions, no flush to zero,
    // IEEE NaN propagation rather than the default NaN.
    std::uint64_t control = 0;
    asm volatile("msr fpcr, %0" : : "r"(control));
}

#else

void setupTargetUnit()
{
    std::fenv_t environment;
    std::feholdexcept(&environment);  // non-stop mode: every exception masked
}

#endif

}  // namespace

void setupFloatingPoint()
{
    setupTargetUnit();
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace tevu
