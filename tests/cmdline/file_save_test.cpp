// Saving the options taken: one line per option in table order, and failures to write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "command_line.hpp"
#include "run_velmor.hpp"

namespace {

using cmdline_test::exactly;
using cmdline_test::parse;

TEST(FileSaveTest, WritesTakenOptionsInTableOrder) {
    struct Case {
        std::vector<std::string> words;
        std::string saved;
    };
    const Case cases[] = {
        {{"-a", "list.txt", "-n"}, "arg-file=\"list.txt\"\nno-overlap\n"},
        {{"-C", "-P", "0.5", "-S", "10", "-s", "0x10", "-n", "-A", "m.acs", "-o", "d.dist", "-p",
          "", "-a", "l"},
         "arg-file=\"l\"\npath=\"\"\noutput=\"d.dist\"\nACS-output=\"m.acs\"\nno-overlap\n"
         "samples=\"0x10\"\nsample-size=\"10\"\nportion=\"0.5\"\nclean-override\n"},
    };
    velmor_test::TempDir dir;
    for (const Case& c : cases) {
        gengetopt_args_info record;
        ASSERT_EQ(parse(c.words, &record), 0);
        // A file left by an earlier save is replaced.
        dir.write("options.txt", "stale content that is longer than any saved line\n");
        EXPECT_EQ(cmdline_parser_file_save(dir.file("options.txt").c_str(), &record), 0);
        EXPECT_EQ(dir.read("options.txt"), c.saved);
        cmdline_parser_free(&record);
    }
}

TEST(FileSaveTest, ReportsFilesThatCannotBeWritten) {
    gengetopt_args_info record;
    ASSERT_EQ(parse({"-a", "list.txt"}, &record), 0);
    velmor_test::TempDir dir;
    const std::string missing = dir.file("no-such-folder/options.txt");
    EXPECT_EXIT(std::exit(cmdline_parser_file_save(missing.c_str(), &record)),
                ::testing::ExitedWithCode(1),
                exactly("Velmor: cannot open file for writing: " + missing + "\n"));
    // Opened but not writable: the device refuses the data when the file is closed.
    EXPECT_EQ(cmdline_parser_file_save("/dev/full", &record), 1);
    cmdline_parser_free(&record);
}

}  // namespace
