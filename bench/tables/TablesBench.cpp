// How fast the design-table parser turns a large table into rows of fields, next to libcsv doing the same job.
// Prints "table parse ratio vs libcsv: X.XX": libcsv's time over ours, so 1.00 or more means ours is as fast or faster.
#include "bench/support/BenchTimes.h"
#include "game/tables/GameGLDBase.h"

#include <benchmark/benchmark.h>
#include <csv.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kTableBytes = 10u << 20;

// A design-table-like text: names, numbers, empty fields, quoted values with commas and doubled quotes, a quote
// inside a plain value, trailing commas, spaces kept at field edges, and both LF and CR LF line ends. It holds no
// empty line and no value across lines, where libcsv's rules differ from ours.
std::string MakeTable(size_t bytes) {
    std::mt19937 random(20240611);
    std::string text;
    text.reserve(bytes + 256);
    int row = 0;
    while (text.size() < bytes) {
        const unsigned kind = random() % 6;
        text += "Pose " + std::to_string(row % 97);
        text += ',';
        text += std::to_string(random() % 30);
        text += ',';
        switch (kind) {
            case 0:
                text += "\"note, with a comma\"";
                break;
            case 1:
                text += "\"she said \"\"encore\"\"\"";
                break;
            case 2:
                text += "5+";
                break;
            case 3:
                text += " spaced value ";
                break;
            case 4:
                text += "12\"inch";
                break;
            default:
                break;  // an empty field
        }
        text += ',';
        text += "suit_000_0" + std::to_string(1 + random() % 8);
        if (random() % 4 == 0) text += ',';  // a trailing comma: a last empty field
        text += (row % 3 == 0) ? "\r\n" : "\n";
        ++row;
    }
    return text;
}

const std::string& Table() {
    static const std::string text = MakeTable(kTableBytes);
    return text;
}

struct CsvRows {
    GLDTable table;
    GLDRow row;
};

void OnCsvField(void* field, size_t length, void* data) {
    static_cast<CsvRows*>(data)->row.emplace_back(static_cast<const char*>(field), length);
}

void OnCsvRow(int /*terminator*/, void* data) {
    auto* rows = static_cast<CsvRows*>(data);
    const size_t width = rows->row.size();
    rows->table.emplace_back(std::move(rows->row));
    rows->row = GLDRow();
    rows->row.reserve(width);
}

// libcsv trims spaces and tabs around plain values unless told that nothing is a space.
int NothingIsSpace(unsigned char /*c*/) {
    return 0;
}

GLDTable ParseWithLibCsv(const std::string& text) {
    csv_parser parser;
    if (csv_init(&parser, 0) != 0) return {};
    csv_set_space_func(&parser, NothingIsSpace);
    CsvRows rows;
    csv_parse(&parser, text.data(), text.size(), OnCsvField, OnCsvRow, &rows);
    csv_fini(&parser, OnCsvField, OnCsvRow, &rows);
    csv_free(&parser);
    return std::move(rows.table);
}

void BM_GLDParse(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        GLDTable rows = GameGLDBase::Parse(text);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GLDParse)->Unit(benchmark::kMillisecond);

void BM_LibCsvParse(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        GLDTable rows = ParseWithLibCsv(text);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LibCsvParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both parsers must produce the very same rows, or the comparison means nothing.
    const GLDTable ours = GameGLDBase::Parse(Table());
    const GLDTable theirs = ParseWithLibCsv(Table());
    if (ours != theirs) {
        std::fprintf(stderr, "bench_tables: the parsers disagree on the generated table (%zu rows vs %zu)\n",
                     ours.size(), theirs.size());
        return 1;
    }
    std::printf("table: %zu bytes, %zu rows\n", Table().size(), ours.size());

    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    bench::PrintRatio("table parse ratio vs libcsv", times.Time("BM_LibCsvParse"), times.Time("BM_GLDParse"));
    return 0;
}
