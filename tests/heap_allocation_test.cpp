// An analysis allocates nothing of its own: global operator new is counted in this program, and
// the only storage a run may take is the log's, here a buffer reserved beforehand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "analysis.hpp"
#include "log_capture.hpp"

namespace {

// Replaces the program's global operator new and delete so that one process-wide counter moves
// with the requests made through them, then checks how far it moves across an analysis. The tests
// never reset the counter: they take its value before and after the measured code and compare the
// difference. What the measured run needs is therefore built before the first reading, and the
// second reading is taken before a check can allocate. The counter is atomic because the operators
// may be called from several threads at once.
std::atomic<long> allocations{0};

void* counted(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would be mistaken here for exhausted memory, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc is given a size rounded up to a multiple of the alignment: 100 bytes at
    // alignment 64 become (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
// Calls malloc itself instead of counted(), whose bad_alloc would end the program on leaving a
// noexcept function; failure is reported as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return countedAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return countedAligned(size, alignment);
}
// Every form of delete ends in free, which releases blocks of both malloc and aligned_alloc.
// Releases leave the counter alone, so an allocation freed within a run still shows.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace zentrivox::test {
namespace {

// Copies every line into storage reserved up front; it fails the test rather than grow.
class ReservedLog : public OutputLog {
  public:
    explicit ReservedLog(std::size_t capacity) { text_.reserve(capacity); }
    void appendLine(std::string_view line) override {
        // The 1 is the newline: with capacity 10 and 4 bytes held, a line of 5 just fits and one
        // of 6 is dropped whole.
        if (text_.size() + line.size() + 1 > text_.capacity()) {
            overflowed_ = true;
            return;
        }
        text_.append(line);
        text_.push_back('\n');
    }
    // Clearing the string keeps its reserved capacity, so one log serves all the runs.
    void clear() {
        text_.clear();
        overflowed_ = false;
    }
    bool overflowed() const { return overflowed_; }
    std::size_t size() const { return text_.size(); }

  private:
    std::string text_;
    bool overflowed_ = false;
};

// Reads in binary so the bytes arrive unchanged; a file that cannot be opened gives an empty
// string, not an error.
std::string example(const char* name) {
    std::ifstream in(std::string(ZENTRIVOX_EXAMPLES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A ladder of `nodes` nodes, every rung to ground, with a few sources: at 100 nodes the longest
// rows and the most printouts there are.
std::string ladder(int nodes) {
    std::string text = "Escada\n";
    for (int k = 1; k <= nodes; ++k) {
        const std::string node = std::to_string(k);
        // The value stays within 1 to 90, never zero: node 3 gets 111 % 90 + 1 = 22.
        text += "R" + node + " " + node + " 0 " + std::to_string(k * 37 % 90 + 1) + "\n";
        if (k > 1) text += "RS" + node + " " + std::to_string(k - 1) + " " + node + " 0.5\n";
        if (k % 10 == 0) text += "I" + node + " 0 " + node + " 2\n";
        // At 100 nodes this makes 100 + 99 + 10 + 4 = 213 elements, well under the limit of 500.
        if (k % 25 == 0) text += "G" + node + " " + node + " 0 " + std::to_string(k - 1) + " 0 3\n";
    }
    return text;
}

// 501 elements after a comment: the reader stops at the limit.
std::string elementLimit() {
    std::string text = "Limite\n* um coment\xE1rio\n";
    for (int k = 1; k <= 501; ++k)
        text += "R" + std::to_string(k) + " 1 0 1\n";
    return text;
}

struct Case {
    const char* name;
    std::string netlist;
    bool showStamps;
    AnalysisStatus status;
};

TEST(Allocation, CounterSeesTheProgramsAllocations) {
    // Without this the zeros below would prove nothing.
    const long before = allocations;
    auto probe = std::make_unique<int>(1);
    EXPECT_EQ(allocations - before, 1);
    // 1000 characters exceed the string's internal buffer, forcing exactly one more allocation.
    std::string grown;
    grown.reserve(1000);
    EXPECT_EQ(allocations - before, 2);
}

TEST(Allocation, AnAnalysisAllocatesNothingButTheLog) {
    const Case cases[] = {
        {"ladder with stamps", ladder(100), true, AnalysisStatus::completed},
        {"ladder without stamps", ladder(100), false, AnalysisStatus::completed},
        {"inverting amplifier", example("amplificador-inversor.net"), true,
         AnalysisStatus::completed},
        {"non-inverting amplifier", example("amplificador-nao-inversor.net"), true,
         AnalysisStatus::completed},
        {"F", example("fonte-de-corrente-controlada-por-corrente.net"), true,
         AnalysisStatus::completed},
        {"G", example("fonte-de-corrente-controlada-por-tensao.net"), true,
         AnalysisStatus::completed},
        {"H", example("fonte-de-tensao-controlada-por-corrente.net"), true,
         AnalysisStatus::completed},
        {"E", example("fonte-de-tensao-controlada-por-tensao.net"), true,
         AnalysisStatus::completed},
        {"singular", example("no-flutuante-sistema-singular.net"), true,
         AnalysisStatus::singularSystem},
        {"comment and element limit", elementLimit(), true, AnalysisStatus::elementLimit},
        {"division by zero", "T\nR1 1 0 0\n", true, AnalysisStatus::floatingPointFault},
        {"unknown element", "T\nR1 1 0 1\nX1 1 0 1\n", true, AnalysisStatus::fatalNetlistError},
        {"too many variables", ladder(100) + "V1 1 0 1\n", true, AnalysisStatus::fatalNetlistError},
    };
    auto state = std::make_unique<AnalysisState>();
    // 32 MiB, taken before any counter reading.
    ReservedLog log(32 << 20);
    for (const Case& c : cases) {
        const bool stamps = c.showStamps;
        const ShowStamps showStamps = [stamps] { return stamps; };
        // The first run may give each thread's scratch buffers their room; the second may not
        // allocate at all.
        for (int run = 0; run < 2; ++run) {
            log.clear();
            // Rebuilt for each run because runAnalysis takes it by move, and before the reading so
            // its own storage is not counted.
            NetlistFile file = fileWith(c.netlist);
            const long before = allocations;
            // Inside the measured stretch, so the reset must not allocate either.
            resetForNewAnalysis(*state);
            const AnalysisOutcome outcome = runAnalysis(std::move(file), *state, log, showStamps);
            // Read before the assertions, whose failure messages may allocate.
            const long allocated = allocations - before;
            ASSERT_EQ(outcome.status, c.status) << c.name;
            if (run == 1) {
                EXPECT_EQ(allocated, 0) << c.name;
            }
        }
        // An empty or cut-off log would make a count of zero meaningless.
        EXPECT_GT(log.size(), 0u) << c.name;
        EXPECT_FALSE(log.overflowed()) << c.name;
    }
}

}  // namespace
}  // namespace zentrivox::test
