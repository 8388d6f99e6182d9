// Micro-benchmarks of the number format and the number conversion, each
// case next to the C library's nearest routine as its reference: snprintf
// with seven significant digits, strtof (strtol for the radix form).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/numbers/number_conversion.h"
#include "console/numbers/number_format.h"

namespace lpda {
namespace {

struct FormatCase {
    const char* name;
    float value;
};

// The values cover fractions, a sign, more digits than the format keeps and the smallest positive
// float. For 12345678 the reference has to round: "%.7G" gives 1.234568E+07.
constexpr FormatCase format_cases[] = {
    {"0.9", 0.9f},           {"10.38186", 10.38186f},         {"421.71", 421.71f}, {"12345678", 12345678.0f},
    {"-123.456", -123.456f}, {"1.401298E-45", 1.401298e-45f},
};

struct ConvertCase {
    const char* text;
    const char* c_text;  // what the C library is given for the same number
    int c_base;          // 0: strtof
};

// The two texts differ only where the C library does not know the notation: strtol has no &H
// prefix, so it gets "1F" with base 16, which is 31.
constexpr ConvertCase convert_cases[] = {
    {"14", "14", 0},
    {"0.9", "0.9", 0},
    {"26.56505", "26.56505", 0},
    {"1.5E3", "1.5E3", 0},
    {"1234567890123456789", "1234567890123456789", 0},
    {"&H1F", "1F", 16},
};

void register_all() {
    for (const FormatCase& c : format_cases) {
        // Captured by value in both lambdas, because they run only after register_all has returned
        // and its locals are gone.
        const float v = c.value;
        benchmark::RegisterBenchmark((std::string("format_number/") + c.name).c_str(), [v](benchmark::State& st) {
            for (auto _ : st) {
                float x = v;
                // Makes the compiler treat x as unknown in each pass; otherwise it could work out
                // the result for the constant once and leave nothing to time.
                benchmark::DoNotOptimize(x);
                std::string s = format_number(x);
                benchmark::DoNotOptimize(s);
            }
        });
        benchmark::RegisterBenchmark((std::string("ref:snprintf %.7G/") + c.name).c_str(), [v](benchmark::State& st) {
            for (auto _ : st) {
                float x = v;
                benchmark::DoNotOptimize(x);
                char buf[32];
                // The longest result here, "-123.456" or "1.401298E-45", is far below 32 bytes, so
                // n is the true length. The string is built because format_number also returns
                // one, and both sides then pay for it.
                const int n = std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(x));
                std::string s(buf, static_cast<std::size_t>(n));
                benchmark::DoNotOptimize(s);
            }
        });
    }
    for (const ConvertCase& c : convert_cases) {
        const std::string text = c.text;
        const std::string c_text = c.c_text;
        const int base = c.c_base;
        benchmark::RegisterBenchmark((std::string("convert_number/") + c.text).c_str(), [text](benchmark::State& st) {
            for (auto _ : st) {
                // The view points into the lambda's own copy of the text, which lives as long as
                // the registered benchmark.
                std::string_view t = text;
                benchmark::DoNotOptimize(t);
                ConvertedNumber n = convert_number(t);
                benchmark::DoNotOptimize(n);
            }
        });
        benchmark::RegisterBenchmark((std::string(base ? "ref:strtol/" : "ref:strtof/") + c.text).c_str(),
                                     [c_text, base](benchmark::State& st) {
                                         for (auto _ : st) {
                                             const char* t = c_text.c_str();
                                             benchmark::DoNotOptimize(t);
                                             char* end = nullptr;
                                             // Base 0 only selects strtof here and is never passed
                                             // to strtol, where it would mean detecting the base
                                             // from the prefix.
                                             if (base) {
                                                 long n = std::strtol(t, &end, base);
                                                 benchmark::DoNotOptimize(n);
                                             } else {
                                                 float f = std::strtof(t, &end);
                                                 benchmark::DoNotOptimize(f);
                                             }
                                             benchmark::DoNotOptimize(end);
                                         }
                                     });
    }
}

}  // namespace
}  // namespace lpda

int main(int argc, char** argv) {
    // Registration must come before RunSpecifiedBenchmarks, which runs only what is registered by
    // then.
    lpda::register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
