// The scorer's whole run over an abstract input and output, so the same code
// serves the program, its tests and its fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "draw_table.hpp"
#include "number_reader.hpp"
#include "processor.hpp"
#include "result_writer.hpp"
#include "vector_scan.hpp"

namespace scorer {

// Before the reader waits for more input, every finished result line goes
// out, so a user or a program on the other end of a pipe sees each line as
// soon as its ticket is complete, while a file is still read in large blocks.
template <class Input, class Sink>
class FlushingInput {
public:
    FlushingInput(Input& input, ResultWriter<Sink>& writer) : input_(input), writer_(writer) {}
    std::size_t fill(char* buffer, std::size_t capacity) {
        writer_.flush();
        return input_.fill(buffer, capacity);
    }

private:
    Input& input_;
    ResultWriter<Sink>& writer_;
};

template <class Reader>
bool read_draws(Reader& reader, Draws& draws) {
    for (auto& draw : draws)
        for (std::int32_t& number : draw)
            if (!reader.next(number)) return false;
    return true;
}

// A number whose read failed stands for a value that matches nothing.
template <class Reader>
PackedCounts read_ticket_counts(Reader& reader, const DrawTable& table) {
    std::int32_t numbers[kNumbersPerDraw];
    const int read = reader.next_numbers(numbers, kNumbersPerDraw);
    PackedCounts counts = 0;
    for (int n = 0; n < read; ++n) counts += table.counts_of(numbers[n]);
    return counts;
}

// How the tickets are read: the portable byte reader, or the vector path,
// which makes two choices of its own: how the plain numbers of a chunk are
// counted (by the draw table's bit planes where it has at most four, else by
// look-up; or always by look-up), and how a ticket's six ends are cut off
// the chunk's ends (by one bit deposit, or by clearing the lowest bit six
// times). Every path writes the same bytes for every input; tests force
// each of them.
enum class Counting { kBitPlanes, kLookup };
enum class Cutting { kBitDeposit, kClearLowestBits };

struct ScanPath {
    bool vector = false;
    Counting counting = Counting::kBitPlanes;
    Cutting cutting = Cutting::kClearLowestBits;
};

inline constexpr ScanPath kPortablePath{};

// Whether this build and processor can run the vector path: AVX2, BMI1,
// BMI2 and POPCNT, with the YMM state saved by the system. (Bit deposit is
// part of BMI2: slow on some processors, it is exact on all.)
inline bool vector_path_runs_on(const ProcessorFeatures& cpu) {
#ifdef TICKET_VECTOR_SCAN
    return cpu.avx2 && cpu.bmi1 && cpu.bmi2 && cpu.popcnt && cpu.ymm_state;
#else
    static_cast<void>(cpu);
    return false;
#endif
}

// The one place where the path is chosen: the vector path wherever it runs,
// with bit deposit wherever that is fast.
inline ScanPath choose_scan_path(const ProcessorFeatures& cpu) {
    if (!vector_path_runs_on(cpu)) return kPortablePath;
    return {true, Counting::kBitPlanes, cpu.slow_bit_deposit ? Cutting::kClearLowestBits : Cutting::kBitDeposit};
}

inline ScanPath best_scan_path() { return choose_scan_path(detect_processor()); }

#ifdef TICKET_VECTOR_SCAN
template <class Cutter, class Reader, class Sink>
void score_tickets_counted(Reader& reader, const DrawTable& table, ResultWriter<Sink>& writer, std::int64_t count,
                           ScanPath path) {
    constexpr std::size_t kFewPlanes = kDraws;
    constexpr std::size_t kSomePlanes = kDraws + 1;
    const auto planes = static_cast<std::size_t>(table.small_plane_count());
    if (path.counting == Counting::kLookup || planes > kSomePlanes)
        score_tickets_vector<CountsByLookup, Cutter>(reader, table, writer, count);
    else if (planes > kFewPlanes)
        score_tickets_vector<CountsByBitmap<kSomePlanes>, Cutter>(reader, table, writer, count);
    else
        score_tickets_vector<CountsByBitmap<kFewPlanes>, Cutter>(reader, table, writer, count);
}

template <class Reader, class Sink>
void score_tickets_on_vector_path(Reader& reader, const DrawTable& table, ResultWriter<Sink>& writer,
                                  std::int64_t count, ScanPath path) {
    if (path.cutting == Cutting::kBitDeposit)
        score_tickets_counted<DepositBit>(reader, table, writer, count, path);
    else
        score_tickets_counted<ClearLowestBits>(reader, table, writer, count, path);
}
#endif

// Scores the tickets numbered `first_index` to `ticket_count` (a run starts
// at 1; tests start near the largest count, to see the loop end there).
template <class Reader, class Sink>
void score_tickets(Reader& reader, const DrawTable& table, ResultWriter<Sink>& writer, std::int64_t first_index,
                   std::int32_t ticket_count, ScanPath path) {
#ifdef TICKET_VECTOR_SCAN
    if (path.vector && ticket_count >= first_index) {
        score_tickets_on_vector_path(reader, table, writer, ticket_count - first_index + 1, path);
        return;
    }
#else
    static_cast<void>(path);
#endif
    // A wider index, so that a count of 2147483647 ends the loop unwrapped.
    for (std::int64_t index = first_index; index <= ticket_count; ++index)
        writer.write_line(read_ticket_counts(reader, table));
}

// Reads draws, count and tickets from `input` and writes the result lines to
// `sink`, numbering the tickets from `first_index`. Without draws and a count
// that can be read, nothing is written.
template <class Input, class Sink>
void run_scorer_from(Input& input, Sink& sink, ScanPath path, std::int64_t first_index) {
    ResultWriter<Sink> writer(sink, static_cast<std::uint32_t>(first_index - 1));
    FlushingInput<Input, Sink> flushing(input, writer);
    NumberReader<FlushingInput<Input, Sink>> reader(flushing);

    Draws draws;
    std::int32_t ticket_count = 0;
    if (!read_draws(reader, draws) || !reader.next(ticket_count)) return;
    const DrawTable table(draws);
    score_tickets(reader, table, writer, first_index, ticket_count, path);
    writer.flush();
}

template <class Input, class Sink>
void run_scorer(Input& input, Sink& sink, ScanPath path = best_scan_path()) {
    run_scorer_from(input, sink, path, 1);
}

}  // namespace scorer
