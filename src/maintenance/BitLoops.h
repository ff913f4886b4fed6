#pragma once

#include <atomic>
#include <cstdlib>

// The codec's bit loops are built twice on x86-64: once for any processor and once with BMI2,
// whose shifts take their count from any register; its byte loops once more with AVX2's 32-byte
// vectors, and the encoder's code lookups with AVX-512's byte permutes (VBMI). The caller picks
// one at run time; TARVO_CODEC_NO_BMI2 set in the environment forces the builds for any processor
// (the tests run both).
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#define TARVO_BMI2_BUILD 1
#define TARVO_BMI2 gnu::target("bmi2,lzcnt")
#define TARVO_AVX2 gnu::target("avx2")
#define TARVO_VBMI gnu::target("avx512f,avx512bw,avx512vbmi,bmi2")

// With LZCNT (CPUID 0x80000001, ECX bit 5), which every processor with BMI2 also has: a count of
// leading zeros in one instruction.
inline bool hasBmi2()
{
    static const bool yes = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __builtin_cpu_supports("bmi2") && __get_cpuid(0x80000001, &a, &b, &c, &d) &&
               (c & (1u << 5)) != 0 && std::getenv("TARVO_CODEC_NO_BMI2") == nullptr;
    }();
    return yes;
}

inline bool hasAvx2()
{
    static const bool yes =
        __builtin_cpu_supports("avx2") && std::getenv("TARVO_CODEC_NO_BMI2") == nullptr;
    return yes;
}

// AVX-512 with byte permutes (VBMI): 64-byte table lookups.
inline bool hasVbmi()
{
    static const bool yes =
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw") && hasBmi2();
    return yes;
}
#else
inline bool hasBmi2()
{
    return false;
}

inline bool hasAvx2()
{
    return false;
}

inline bool hasVbmi()
{
    return false;
}
#endif

// Whether the encoder may take its AVX-512 loops where the processor has them: tests and
// benchmarks turn them off to run the loops of other processors on such a one.
enum class EncoderVectors { None, Avx512 };

inline std::atomic<EncoderVectors>& encoderVectors()
{
    static std::atomic<EncoderVectors> widest = EncoderVectors::Avx512;
    return widest;
}

inline bool encoderMayUse(EncoderVectors form)
{
    return encoderVectors().load(std::memory_order_relaxed) >= form;
}

// For byte-table loops that GCC would otherwise vectorise one byte insert at a time, which is
// slower than plain loads.
#if defined(__GNUC__) && !defined(__clang__)
#define TARVO_SCALAR gnu::optimize("no-tree-vectorize")
#else
#define TARVO_SCALAR
#endif
