// Number conversions the program does itself, against the library conversion they stand in for.
// Text to number, as the table readers convert their coordinates: the program's parseSingle (a
// plain decimal of up to 15 digits over a power of ten, the general conversion otherwise) against
// the standard library's std::from_chars to double and then to float (the same value: every
// number is read as a double first). The texts are those of an export: "12345.678"-like
// coordinates with three decimals, short widths and angles, some negative. Number to text: the
// parts list's coordinates.

#include "core/io/table.h"
#include "core/parsers/bomreconcile.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        std::mt19937 rng(3);
        std::vector<std::string> out;
        for (int i = 0; i < 100000; ++i) {
            char buf[32];
            const int kind = i % 4;
            const double v = kind == 0   ? std::uniform_real_distribution<double>(0, 70000)(rng)
                             : kind == 1 ? std::uniform_real_distribution<double>(-3000, 20000)(rng)
                             : kind == 2 ? std::uniform_int_distribution<int>(1, 30)(rng)
                                         : std::uniform_int_distribution<int>(0, 3)(rng) * 90.0;
            std::snprintf(buf, sizeof buf, "%.3f", v);
            out.emplace_back(buf);
        }
        return out;
    }();
    return t;
}

void BM_ParseSingle(benchmark::State& state) {
    const auto& t = texts();
    for (auto _ : state) {
        float sum = 0;
        for (const std::string& s : t)
            sum += *parvix::parseSingle(s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}

/// The standard conversion with the least check of the text's shape the readers need on top
/// (from_chars takes "inf" and "nan", the tables' numbers never are): what parseSingle would be
/// without its plain-decimal path.
void BM_FromCharsDouble(benchmark::State& state) {
    const auto& t = texts();
    for (auto _ : state) {
        float sum = 0;
        for (const std::string& s : t) {
            const char* p = s.data() + (s[0] == '-');
            double d = 0;
            if (p < s.data() + s.size() && (*p == '.' || (*p >= '0' && *p <= '9'))) {
                const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
                if (r.ptr != s.data() + s.size())
                    d = 0;
            }
            sum += static_cast<float>(d);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}

/// The same texts as fields of lines in memory, as the readers meet them: the plain-decimal loop
/// against the conversion of a field sixteen bytes at a time that the readers use where the line
/// is at hand. The texts' mix of lengths is the point: the loop's exit mispredicts on it.
struct FieldTexts {
    std::string bytes;
    std::vector<std::string_view> fields;
};

const FieldTexts& fieldTexts() {
    static const FieldTexts f = [] {
        FieldTexts out;
        out.bytes = "S!!!!!!!!!!!!!!!!";
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (const std::string& s : texts()) {
            spans.emplace_back(out.bytes.size(), s.size());
            out.bytes += s;
            out.bytes += '!';
        }
        for (const auto& [at, size] : spans)
            out.fields.emplace_back(out.bytes.data() + at, size);
        return out;
    }();
    return f;
}

template <bool InLine> void BM_FieldDecimal(benchmark::State& state) {
    const FieldTexts& f = fieldTexts();
    std::vector<float> out(f.fields.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.fields.size(); ++i) {
            double v = 0.0;
            if constexpr (InLine)
                parvix::detail::plainDecimalInLine(f.bytes.data(), f.fields[i], v);
            else
                parvix::detail::plainDecimal(f.fields[i], v);
            out[i] = static_cast<float>(v);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.fields.size()));
}

/// Number to text for the parts list: the program's coordinateText (the standard conversion,
/// Qt's on a possible tie) against Qt's QString::number alone, which the list has always shown.
const std::vector<float>& coordinates() {
    static const std::vector<float> c = [] {
        std::vector<float> out;
        for (const std::string& s : texts())
            out.push_back(*parvix::parseSingle(s));
        return out;
    }();
    return c;
}

void BM_CoordinateText(benchmark::State& state) {
    const auto& c = coordinates();
    for (auto _ : state) {
        qsizetype n = 0;
        for (float v : c)
            n += parvix::coordinateText(v).size();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.size()));
}

void BM_QtNumberText(benchmark::State& state) {
    const auto& c = coordinates();
    for (auto _ : state) {
        qsizetype n = 0;
        for (float v : c)
            n += QString::number(static_cast<double>(v), 'g', 15).size();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.size()));
}

BENCHMARK(BM_ParseSingle);
BENCHMARK(BM_FromCharsDouble);
BENCHMARK(BM_FieldDecimal<false>)->Name("BM_FieldDecimal/Loop");
BENCHMARK(BM_FieldDecimal<true>)->Name("BM_FieldDecimal/InLine");
BENCHMARK(BM_CoordinateText);
BENCHMARK(BM_QtNumberText);

} // namespace

BENCHMARK_MAIN();
