// The log channel that a quiet run silences, the failure channel that it keeps, the move of both
// to standard error while a matrix goes to standard output, the "-" rule of the matrix outputs,
// and the progress line's drawing of the run's place.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "console/progress_line.hpp"

namespace {

using velmor::Console;

TEST(Console, QuietSilencesTheLogOnlyAndAMatrixOnStandardOutputMovesBoth) {
    const struct {
        bool quiet;
        bool matrixOnStandardOutput;
        const char* out;
        const char* err;
    } cases[] = {
        {false, false, "log 1\nfailure\n", ""},
        {true, false, "failure\n", ""},
        {false, true, "", "log 1\nfailure\n"},
        {true, true, "", "failure\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quiet << c.matrixOnStandardOutput);
        const Console console(c.quiet, c.matrixOnStandardOutput);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        console.Log() << "log " << 1 << std::endl;
        console.Failure() << "failure" << std::endl;
        velmor::NullSink() << "never";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_TRUE(console.Log().good());
        EXPECT_EQ(console.Quiet(), c.quiet);
    }
}

TEST(Console, OnlyADashIsStandardOutput) {
    const struct {
        const char* name;
        bool standard;
    } cases[] = {{"-", true}, {"--", false},    {"./-", false},     {"-o", false},
                 {"", false}, {nullptr, false}, {"out.dist", false}};
    for (const auto& c : cases) EXPECT_EQ(velmor::IsStandardOutput(c.name), c.standard);
}

// The last drawing of a stage shows its count, and the run's place weighs the stage by its share:
// half of the first of two equal stages is a quarter of the run.
TEST(RunProgress, StageEndsWithItsCountAndTheRunsPlace) {
    testing::internal::CaptureStderr();
    {
        velmor::RunProgress progress(true);
        progress.Declare({{"First", 1.0}, {"Second", 1.0}});
        const auto stage = progress.Begin("First", velmor::RunProgress::kMinimumUnits * 2);
        stage->Counter().Add(velmor::RunProgress::kMinimumUnits);
    }
    const std::string drawn = testing::internal::GetCapturedStderr();
    EXPECT_EQ(drawn.rfind("\0337 0 % | First: 0% (", 0), 0u) << drawn;
    EXPECT_NE(drawn.find(" 25 %, "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find(" s left | First: 50% ("), std::string::npos) << drawn;
    EXPECT_EQ(drawn.substr(drawn.size() - 5), "\0338\033[K");
}

// Stages too small, or a progress line that may not be shown, draw nothing at all.
TEST(RunProgress, SmallStagesAndHiddenLinesDrawNothing) {
    for (const bool shown : {false, true}) {
        testing::internal::CaptureStderr();
        {
            velmor::RunProgress progress(shown);
            const auto small = progress.Begin("Small", velmor::RunProgress::kMinimumUnits - 1);
            small->Counter().AddMilestone(1);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << shown;
    }
}

}  // namespace
