// The log channel that a quiet run silences, the failure channel that it keeps, the "-" rule of
// the matrix outputs and the run's place on the live line.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "console/run_progress.hpp"

namespace {

using namespace velmor::console;

// Whether text is head, a whole number of seconds, then " s left".
bool EndsWithTimeLeft(const std::string& text, const std::string& head) {
    const std::string tail = " s left";
    if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string seconds = text.substr(head.size(), text.size() - head.size() - tail.size());
    return seconds.find_first_not_of("0123456789") == std::string::npos;
}

// Captures what std::cout receives while it lives.
class CapturedOutput {
  public:
    CapturedOutput() : m_old(std::cout.rdbuf(m_text.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(m_old); }
    std::string Text() const { return m_text.str(); }

  private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

TEST(Console, QuietSilencesTheLogOnlyAndFailuresStay) {
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        SetQuiet(quiet);
        CapturedOutput captured;
        Log() << "log " << 1 << std::endl;
        Failure() << "failure" << std::endl;
        NullSink() << "never";
        EXPECT_EQ(captured.Text(), quiet ? "failure\n" : "log 1\nfailure\n");
        EXPECT_TRUE(Log().good());
    }
    SetQuiet(false);
}

TEST(Console, OnlyADashIsStandardOutput) {
    const struct {
        const char* name;
        bool standard;
    } cases[] = {{"-", true}, {"--", false},    {"./-", false},     {"-o", false},
                 {"", false}, {nullptr, false}, {"out.dist", false}};
    for (const auto& c : cases) EXPECT_EQ(IsStandardOutput(c.name), c.standard);
}

TEST(RunProgress, TextGivesPairPercentAndTimeLeft) {
    EXPECT_EQ(RunText(0.5), "");
    BeginRun(4, 200);
    BeginPair(0, 0, 0);
    EXPECT_EQ(RunText(0.0), "pair 1/4, 0 %");
    BeginPair(1, 0, 100);
    EXPECT_TRUE(EndsWithTimeLeft(RunText(0.5), "pair 2/4, 25 %, ")) << RunText(0.5);
    BeginPair(3, 200, 0);
    EXPECT_EQ(RunText(1.0), "pair 4/4, 100 %, 0 s left");
    // Nothing to weigh: pairs count alike.
    BeginRun(2, 0);
    BeginPair(1, 0, 0);
    EXPECT_EQ(RunText(0.0).substr(0, 14), "pair 2/2, 50 %");
    EndRun();
    EXPECT_EQ(RunText(0.5), "");
}

}  // namespace
