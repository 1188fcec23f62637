// The parser's record after init, after successful parses, and its diagnostics and exit statuses
// on every kind of option error.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "command_line.hpp"

namespace {

using cmdline_test::Argv;
using cmdline_test::exactly;
using cmdline_test::parse;
using cmdline_test::quiet_parse;
using Counter = unsigned int gengetopt_args_info::*;
using Text = char* gengetopt_args_info::*;

const std::pair<const char*, Counter> counters[] = {
    {"help", &gengetopt_args_info::help_given},
    {"version", &gengetopt_args_info::version_given},
    {"arg-file", &gengetopt_args_info::arg_file_given},
    {"path", &gengetopt_args_info::path_given},
    {"output", &gengetopt_args_info::output_given},
    {"ACS-output", &gengetopt_args_info::ACS_output_given},
    {"no-overlap", &gengetopt_args_info::no_overlap_given},
    {"samples", &gengetopt_args_info::samples_given},
    {"sample-size", &gengetopt_args_info::sample_size_given},
    {"portion", &gengetopt_args_info::portion_given},
    {"clean-override", &gengetopt_args_info::clean_override_given},
    {"both-strands", &gengetopt_args_info::both_strands_given},
    {"dna-only", &gengetopt_args_info::dna_only_given},
    {"long-labels", &gengetopt_args_info::long_labels_given},
    {"memory", &gengetopt_args_info::memory_given},
    {"threads", &gengetopt_args_info::threads_given},
    {"seed", &gengetopt_args_info::seed_given},
    {"replicates", &gengetopt_args_info::replicates_given},
    {"quiet", &gengetopt_args_info::quiet_given},
    {"index-dir", &gengetopt_args_info::index_dir_given},
    {"blocks", &gengetopt_args_info::blocks_given},
    {"tile", &gengetopt_args_info::tile_given},
    {"tile-output", &gengetopt_args_info::tile_output_given},
    {"merge", &gengetopt_args_info::merge_given},
    {"dry-run", &gengetopt_args_info::dry_run_given},
    {"model", &gengetopt_args_info::model_given},
    {"fraction", &gengetopt_args_info::fraction_given},
    {"bootstrap", &gengetopt_args_info::bootstrap_given},
    {"extends", &gengetopt_args_info::extends_given},
};

const Text owned_texts[] = {
    &gengetopt_args_info::arg_file_arg,   &gengetopt_args_info::arg_file_orig,
    &gengetopt_args_info::path_arg,       &gengetopt_args_info::path_orig,
    &gengetopt_args_info::output_arg,     &gengetopt_args_info::output_orig,
    &gengetopt_args_info::ACS_output_arg, &gengetopt_args_info::ACS_output_orig,
    &gengetopt_args_info::samples_orig,   &gengetopt_args_info::sample_size_orig,
    &gengetopt_args_info::portion_orig,
};

std::string words_of(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& word : words) joined += " [" + word + "]";
    return joined;
}

// A record released at the end of each test, whatever it holds.
class ParserTest : public ::testing::Test {
  protected:
    void TearDown() override { cmdline_parser_free(&m_record); }
    gengetopt_args_info m_record{};
};

TEST_F(ParserTest, InitSetsDefaultsAndFreeReleasesEverything) {
    cmdline_parser_init(&m_record);
    for (const auto& counter : counters) EXPECT_EQ(m_record.*counter.second, 0u) << counter.first;
    EXPECT_EQ(m_record.arg_file_arg, nullptr);
    EXPECT_STREQ(m_record.path_arg, "");
    EXPECT_STREQ(m_record.output_arg, "out.dist");
    EXPECT_STREQ(m_record.ACS_output_arg, "out.acs");
    for (Text orig : {&gengetopt_args_info::arg_file_orig, &gengetopt_args_info::path_orig,
                      &gengetopt_args_info::output_orig, &gengetopt_args_info::ACS_output_orig,
                      &gengetopt_args_info::samples_orig, &gengetopt_args_info::sample_size_orig,
                      &gengetopt_args_info::portion_orig}) {
        EXPECT_EQ(m_record.*orig, nullptr);
    }
    const char* const helps[] = {
        m_record.help_help,       m_record.version_help,        m_record.arg_file_help,
        m_record.path_help,       m_record.output_help,         m_record.ACS_output_help,
        m_record.no_overlap_help, m_record.samples_help,        m_record.sample_size_help,
        m_record.portion_help,    m_record.clean_override_help, m_record.both_strands_help,
        m_record.dna_only_help,   m_record.long_labels_help,    m_record.memory_help,
        m_record.threads_help,    m_record.seed_help,           m_record.replicates_help,
        m_record.quiet_help,      m_record.index_dir_help,      m_record.blocks_help,
        m_record.tile_help,       m_record.tile_output_help,    m_record.merge_help,
        m_record.dry_run_help,    m_record.model_help,          m_record.fraction_help,
        m_record.bootstrap_help,  m_record.extends_help};
    const int lines = static_cast<int>(sizeof helps / sizeof helps[0]);
    for (int i = 0; i < lines; ++i) EXPECT_EQ(helps[i], gengetopt_args_info_help[i]) << i;
    EXPECT_EQ(gengetopt_args_info_help[lines], nullptr);
    cmdline_parser_free(&m_record);

    ASSERT_EQ(parse({"-a", "l", "-p", "d/", "-o", "o", "-A", "x", "-s", "1", "-S", "2", "-P", "0.5",
                     "-n", "-C"},
                    &m_record),
              0);
    cmdline_parser_free(&m_record);
    for (Text text : owned_texts) EXPECT_EQ(m_record.*text, nullptr);
    for (const auto& counter : counters) EXPECT_EQ(m_record.*counter.second, 0u) << counter.first;
    EXPECT_EQ(m_record.help_help, gengetopt_args_info_help[0]);
    cmdline_parser_free(&m_record);  // a second release is harmless
}

TEST_F(ParserTest, StringOptionKeepsValueAndTypedText) {
    struct Field {
        Text value;
        Text typed;
    };
    const Field arg_file{&gengetopt_args_info::arg_file_arg, &gengetopt_args_info::arg_file_orig};
    const Field path{&gengetopt_args_info::path_arg, &gengetopt_args_info::path_orig};
    const Field output{&gengetopt_args_info::output_arg, &gengetopt_args_info::output_orig};
    const Field acs{&gengetopt_args_info::ACS_output_arg, &gengetopt_args_info::ACS_output_orig};
    struct Case {
        std::vector<std::string> words;
        Field field;
        const char* expected;
    };
    const Case cases[] = {
        {{"-a", "list.txt"}, arg_file, "list.txt"},
        {{"-alist.txt"}, arg_file, "list.txt"},
        {{"--arg-file=list.txt"}, arg_file, "list.txt"},
        {{"--arg", "list.txt"}, arg_file, "list.txt"},
        {{"-a", "l", "--path=dir/"}, path, "dir/"},
        {{"-a", "l", "--path="}, path, ""},
        {{"-a", "l", "-o", "d.txt"}, output, "d.txt"},
        {{"-a", "l", "--output", "d.txt"}, output, "d.txt"},
        {{"-a", "l", "--ACS-output", "m.acs"}, acs, "m.acs"},
        {{"-a", "l", "-A", "-n"}, acs, "-n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.words));
        ASSERT_EQ(parse(c.words, &m_record), 0);
        EXPECT_STREQ(m_record.*c.field.value, c.expected);
        EXPECT_STREQ(m_record.*c.field.typed, c.expected);
        EXPECT_NE(m_record.*c.field.value, m_record.*c.field.typed);  // two separate copies
        cmdline_parser_free(&m_record);
    }
}

TEST_F(ParserTest, OnlyTheOptionsTakenAreCounted) {
    struct Case {
        std::vector<std::string> words;
        std::set<std::string> taken;
    };
    const Case cases[] = {
        {{"-a", "l"}, {"arg-file"}},
        {{"-a", "l", "-n"}, {"arg-file", "no-overlap"}},
        {{"-C", "--arg-file", "l"}, {"arg-file", "clean-override"}},
        {{"-nCa", "l"}, {"arg-file", "no-overlap", "clean-override"}},
        {{"stray.fa", "-a", "l", "other", "-n"}, {"arg-file", "no-overlap"}},
        {{"-a", "l", "-s", "3", "-P", "0.5"}, {"arg-file", "samples", "portion"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.words));
        ASSERT_EQ(parse(c.words, &m_record), 0);
        for (const auto& counter : counters) {
            EXPECT_EQ(m_record.*counter.second, c.taken.count(counter.first)) << counter.first;
        }
        EXPECT_STREQ(m_record.arg_file_arg, "l");
        cmdline_parser_free(&m_record);
    }
    // Options left out keep their defaults, and have no as-typed text.
    ASSERT_EQ(parse({"-a", "l"}, &m_record), 0);
    EXPECT_STREQ(m_record.path_arg, "");
    EXPECT_EQ(m_record.path_orig, nullptr);
    EXPECT_STREQ(m_record.output_arg, "out.dist");
    EXPECT_EQ(m_record.output_orig, nullptr);
    EXPECT_STREQ(m_record.ACS_output_arg, "out.acs");
    EXPECT_EQ(m_record.ACS_output_orig, nullptr);
}

TEST_F(ParserTest, NumericArgumentsMustBeWhollyNumbers) {
    struct Case {
        // which value the option sets: 's', 'S', 'P', 't', 'x' (seed), 'm', 'b' (blocks), 'c'
        // (tile I * 1000 + J, with --blocks=5000 before it)
        char value;
        const char* option;  // ending in "=" puts the text in the same word
        const char* text;
        bool valid;
        double expected;
    };
    const Case cases[] = {
        {'s', "--samples=", "0x10", true, 16},
        {'s', "-s", "010", true, 8},
        {'s', "-s", "-3", true, -3},
        {'s', "--samples=", "", true, 0},
        {'s', "-s", " 7", true, 7},
        {'S', "-S", "0X1f", true, 31},
        {'S', "--sample-size=", "250", true, 250},
        {'P', "-P", "0.25", true, 0.25},
        {'P', "--portion=", "1e-1", true, 0.1},
        {'P', "-P", "", true, 0},
        {'s', "--samples=", "abc", false, 0},
        {'s', "-s", "12x", false, 0},
        {'s', "-s", "5 ", false, 0},
        {'S', "-S", "1.5", false, 0},
        {'P', "--portion=", "abc", false, 0},
        {'P', "-P", "0.5x", false, 0},
        // Numbers beyond their option's range would wrap into other values.
        {'s', "-s", "4294967297", false, 0},
        {'S', "-S", "4294967296", false, 0},
        {'S', "-S", "-2147483649", false, 0},
        {'S', "-S", "2147483647", true, 2147483647},
        {'t', "--threads=", "0", true, 0},
        {'t', "-t", "12", true, 12},
        {'t', "-t", "-1", false, 0},
        {'t', "-t", "2147483648", false, 0},
        {'x', "--seed=", "4294967295", true, 4294967295.0},
        {'x', "--seed=", "0x10", true, 16},
        {'x', "--seed=", "4294967296", false, 0},
        {'x', "--seed=", " -1", false, 0},
        {'m', "--memory=", "800M", true, 800.0 * (1 << 20)},
        {'m', "-m", "16g", true, 16.0 * (1 << 30)},
        {'m', "-m", "4096", true, 4096},
        {'m', "-m", "2T", true, 2.0 * (1ull << 40)},
        {'m', "-m", "0", false, 0},
        {'m', "-m", "-1G", false, 0},
        {'m', "-m", "1.5G", false, 0},
        {'m', "-m", "8MB", false, 0},
        {'m', "-m", "99999999999999999999", false, 0},
        {'m', "-m", "17179869184G", false, 0},
        {'b', "--blocks=", "1", true, 1},
        {'b', "--blocks=", "0x10", true, 16},
        {'b', "--blocks=", "0", false, 0},
        {'b', "--blocks=", "-4", false, 0},
        {'b', "--blocks=", "2147483648", false, 0},
        {'c', "--tile=", "0,0", true, 0},
        {'c', "--tile=", "3,17", true, 3017},
        {'c', "--tile=", "4999,4999", true, 5003999},
        {'c', "--tile=", "2,1", false, 0},
        {'c', "--tile=", "0,5000", false, 0},
        {'c', "--tile=", "-1,2", false, 0},
        {'c', "--tile=", "1", false, 0},
        {'c', "--tile=", "1,", false, 0},
        {'c', "--tile=", ",1", false, 0},
        {'c', "--tile=", "1, 2", false, 0},
        {'c', "--tile=", "1,2,3", false, 0},
        {'c', "--tile=", "0x1,2", false, 0},
        {'c', "--tile=", "0,2147483648", false, 0},
        // An empty value is no number for the options added since the original ones.
        {'x', "--seed=", "", false, 0},
        {'x', "--seed=", "  ", false, 0},
        {'t', "--threads=", "", false, 0},
        {'t', "-t", "", false, 0},
        {'m', "--memory=", "", false, 0},
        {'b', "--blocks=", "", false, 0},
        {'c', "--tile=", "", false, 0},
    };
    for (const Case& c : cases) {
        const std::string option = c.option;
        std::vector<std::string> words{"-a", "l"};
        if (c.value == 'c') words.push_back("--blocks=5000");
        if (option.back() == '=') {
            words.push_back(option + c.text);
        } else {
            words.push_back(option);
            words.push_back(c.text);
        }
        SCOPED_TRACE(words_of(words));
        if (!c.valid) {
            EXPECT_EXIT(parse(words, &m_record), ::testing::ExitedWithCode(1),
                        exactly(std::string("velmor: invalid numeric value: ") + c.text + "\n"));
            continue;
        }
        ASSERT_EQ(parse(words, &m_record), 0);
        if (c.value == 's') {
            EXPECT_EQ(m_record.samples_arg, static_cast<int>(c.expected));
            EXPECT_STREQ(m_record.samples_orig, c.text);
        } else if (c.value == 'S') {
            EXPECT_EQ(m_record.sample_size_arg, static_cast<int>(c.expected));
            EXPECT_STREQ(m_record.sample_size_orig, c.text);
        } else if (c.value == 't') {
            EXPECT_EQ(m_record.threads_arg, static_cast<int>(c.expected));
            EXPECT_STREQ(m_record.threads_orig, c.text);
        } else if (c.value == 'x') {
            EXPECT_EQ(m_record.seed_arg, static_cast<unsigned int>(c.expected));
            EXPECT_STREQ(m_record.seed_orig, c.text);
        } else if (c.value == 'm') {
            EXPECT_EQ(m_record.memory_arg, static_cast<unsigned long long>(c.expected));
            EXPECT_STREQ(m_record.memory_orig, c.text);
        } else if (c.value == 'b') {
            EXPECT_EQ(m_record.blocks_arg, static_cast<int>(c.expected));
            EXPECT_STREQ(m_record.blocks_orig, c.text);
        } else if (c.value == 'c') {
            EXPECT_EQ(m_record.tile_i_arg * 1000 + m_record.tile_j_arg,
                      static_cast<int>(c.expected));
            EXPECT_STREQ(m_record.tile_orig, c.text);
        } else {
            EXPECT_EQ(m_record.portion_arg, static_cast<float>(c.expected));
            EXPECT_STREQ(m_record.portion_orig, c.text);
        }
        cmdline_parser_free(&m_record);
    }
}

TEST_F(ParserTest, EveryOptionMayBeGivenOnlyOnce) {
    struct Case {
        std::vector<std::string> words;
        const char* long_name;
        char short_name;
    };
    const Case cases[] = {
        {{"-a", "l", "-a", "l"}, "arg-file", 'a'},
        {{"-a", "l", "-p", "x/", "--path=y/"}, "path", 'p'},
        {{"-a", "l", "-o", "a", "-ob"}, "output", 'o'},
        {{"-A", "a", "--ACS-output=a", "-a", "l"}, "ACS-output", 'A'},
        {{"-a", "l", "-n", "--no-overlap"}, "no-overlap", 'n'},
        {{"-a", "l", "-s", "1", "-s", "2"}, "samples", 's'},
        {{"-a", "l", "-S", "1", "--sample-size=1"}, "sample-size", 'S'},
        {{"-a", "l", "-P", "0.5", "-P", "0.5"}, "portion", 'P'},
        {{"-a", "l", "-CC"}, "clean-override", 'C'},
        {{"-a", "l", "-r", "--both-strands"}, "both-strands", 'r'},
        {{"-a", "l", "-dd"}, "dna-only", 'd'},
        {{"-a", "l", "-L", "-L"}, "long-labels", 'L'},
        {{"-a", "l", "-m", "1G", "--memory=2G"}, "memory", 'm'},
        {{"-a", "l", "-t", "1", "-t", "2"}, "threads", 't'},
        {{"-a", "l", "-q", "--quiet"}, "quiet", 'q'},
        {{"-a", "l", "-i", "x", "--index-dir=y"}, "index-dir", 'i'},
        {{"-a", "l", "-M", "jc", "--model=raw"}, "model", 'M'},
        {{"-a", "l", "-b", "2", "-b", "2"}, "bootstrap", 'b'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.words));
        const std::string expected = std::string("velmor: `--") + c.long_name + "' (`-" +
                                     c.short_name + "') option given more than once\n";
        EXPECT_EXIT(parse(c.words, &m_record), ::testing::ExitedWithCode(1), exactly(expected));
    }
}

TEST_F(ParserTest, OptionsWithoutShortNamesMayBeGivenOnlyOnce) {
    struct Case {
        std::vector<std::string> words;
        const char* long_name;
    };
    const Case cases[] = {
        {{"-a", "l", "--seed=1", "--seed=1"}, "seed"},
        {{"-a", "l", "--replicates=a", "--replicates=b"}, "replicates"},
        {{"-a", "l", "--blocks=2", "--blocks=2"}, "blocks"},
        {{"-a", "l", "--tile=0,1", "--tile=0,1"}, "tile"},
        {{"-a", "l", "--tile-output=a", "--tile-output=b"}, "tile-output"},
        {{"--merge", "x.tile", "--merge"}, "merge"},
        {{"-a", "l", "--dry-run", "--dry-run"}, "dry-run"},
        {{"-a", "l", "--fraction=a", "--fraction=b"}, "fraction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.words));
        const std::string expected =
            std::string("velmor: `--") + c.long_name + "' option given more than once\n";
        EXPECT_EXIT(parse(c.words, &m_record), ::testing::ExitedWithCode(1), exactly(expected));
    }
}

// Every abbreviation that selected one of the original options (--help to --clean-override)
// among the long options before the models came still selects it: no option added since may
// share its prefix.
TEST_F(ParserTest, AbbreviationsOfTheOriginalOptionsStillSelectThem) {
    const std::vector<std::string> before = {
        "help",           "version",      "arg-file",    "path",        "output",
        "ACS-output",     "no-overlap",   "samples",     "sample-size", "portion",
        "clean-override", "both-strands", "dna-only",    "long-labels", "memory",
        "threads",        "seed",         "replicates",  "quiet",       "index-dir",
        "blocks",         "tile",         "tile-output", "merge",       "dry-run"};
    const std::size_t originals = 11;  // help .. clean-override
    // A value every option that takes one accepts.
    const std::set<std::string> flags = {"no-overlap", "clean-override"};
    for (std::size_t o = 0; o < originals; ++o) {
        const std::string& name = before[o];
        for (std::size_t length = 1; length <= name.size(); ++length) {
            const std::string prefix = name.substr(0, length);
            std::size_t matches = 0;
            for (const std::string& other : before)
                matches += other.compare(0, length, prefix) == 0;
            if (matches != 1 && prefix != name) continue;
            SCOPED_TRACE("--" + prefix);
            if (name == "help" || name == "version") {
                EXPECT_EXIT(quiet_parse({"--" + prefix}, &m_record), ::testing::ExitedWithCode(0),
                            "");
                continue;
            }
            std::vector<std::string> words = {"-a", "l"};
            if (name == "arg-file") words.clear();
            words.push_back(flags.count(name) != 0 ? "--" + prefix : "--" + prefix + "=1");
            ASSERT_EQ(parse(words, &m_record), 0);
            for (const auto& counter : counters) {
                if (counter.first == name) {
                    EXPECT_EQ(m_record.*counter.second, 1u);
                }
            }
            cmdline_parser_free(&m_record);
        }
    }
}

TEST_F(ParserTest, TileOptionsAreKept) {
    ASSERT_EQ(parse({"--tile=1,2", "-a", "l", "--blocks", "3", "--tile-output=t.tile", "--dry-run"},
                    &m_record),
              0);
    EXPECT_EQ(m_record.blocks_arg, 3);
    EXPECT_EQ(m_record.tile_i_arg, 1);
    EXPECT_EQ(m_record.tile_j_arg, 2);
    EXPECT_STREQ(m_record.tile_output_arg, "t.tile");
    EXPECT_EQ(m_record.dry_run_given, 1u);
    cmdline_parser_free(&m_record);
    EXPECT_EQ(m_record.tile_output_arg, nullptr);

    // J is checked against the number of blocks wherever --blocks stands.
    EXPECT_EXIT(parse({"--tile=1,3", "-a", "l", "--blocks=3"}, &m_record),
                ::testing::ExitedWithCode(1), exactly("velmor: invalid numeric value: 1,3\n"));

    ASSERT_EQ(parse({"--merge", "a.tile", "b.tile"}, &m_record), 0);
    EXPECT_EQ(m_record.merge_given, 1u);
    ASSERT_EQ(m_record.inputs_num, 2u);
    EXPECT_STREQ(m_record.inputs[1], "b.tile");
}

TEST_F(ParserTest, FirstEventDecidesStatusAndDiagnostic) {
    const std::string required = "velmor: '--arg-file' ('-a') option required\n";
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{}, 1, required},
        {{"-n"}, 1, required},
        {{"-s", "abc"}, 1, "velmor: invalid numeric value: abc\n"},
        {{"-a", "l", "-a", "m", "--samples=abc"},
         1,
         "velmor: `--arg-file' (`-a') option given more than once\n"},
        {{"-h"}, 0, ""},
        {{"--he", "-a", "l", "-a", "l", "--bogus"}, 0, ""},
        {{"-V", "-s", "abc"}, 0, ""},
        {{"-a", "l", "-a", "l", "-h"},
         1,
         "velmor: `--arg-file' (`-a') option given more than once\n"},
        {{"-s", "x", "--version"}, 1, "velmor: invalid numeric value: x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.words));
        EXPECT_EXIT(quiet_parse(c.words, &m_record), ::testing::ExitedWithCode(c.status),
                    exactly(c.err));
    }
}

TEST_F(ParserTest, WordsThatAreNotOptionsAreFastaNamesInOrder) {
    ASSERT_EQ(parse({"b.fa", "-n", "a.fa", "--", "-c.fa"}, &m_record), 0);
    EXPECT_EQ(m_record.arg_file_given, 0u);
    ASSERT_EQ(m_record.inputs_num, 3u);
    EXPECT_STREQ(m_record.inputs[0], "b.fa");
    EXPECT_STREQ(m_record.inputs[1], "a.fa");
    EXPECT_STREQ(m_record.inputs[2], "-c.fa");
    cmdline_parser_free(&m_record);
    EXPECT_EQ(m_record.inputs, nullptr);
    EXPECT_EQ(m_record.inputs_num, 0u);

    ASSERT_EQ(parse({"-a", "list", "--replicates=r.dist", "--seed", "7"}, &m_record), 0);
    EXPECT_EQ(m_record.inputs_num, 0u);
    EXPECT_STREQ(m_record.replicates_arg, "r.dist");
    EXPECT_EQ(m_record.seed_arg, 7u);
}

TEST_F(ParserTest, EmptyArgumentVectorNamesThePackage) {
    char* none[] = {nullptr};
    EXPECT_EXIT(cmdline_parser(0, none, &m_record), ::testing::ExitedWithCode(1),
                exactly("Velmor: '--arg-file' ('-a') option required\n"));
}

TEST_F(ParserTest, SecondParseKeepsOrOverridesEarlierValues) {
    ASSERT_EQ(parse({"-a", "first", "-o", "one.dist"}, &m_record), 0);

    Argv kept({"-a", "second", "-n"});
    ASSERT_EQ(cmdline_parser2(kept.argc(), kept.argv(), &m_record, 0, 0, 1), 0);
    EXPECT_STREQ(m_record.arg_file_arg, "first");
    EXPECT_STREQ(m_record.arg_file_orig, "first");
    EXPECT_EQ(m_record.no_overlap_given, 1u);

    Argv replaced({"-a", "third", "-o", "two.dist"});
    ASSERT_EQ(cmdline_parser2(replaced.argc(), replaced.argv(), &m_record, 1, 0, 1), 0);
    EXPECT_STREQ(m_record.arg_file_arg, "third");
    EXPECT_STREQ(m_record.output_arg, "two.dist");
    EXPECT_STREQ(m_record.output_orig, "two.dist");
    EXPECT_EQ(m_record.arg_file_given, 1u);
    EXPECT_EQ(m_record.no_overlap_given, 1u);

    // A fresh start without the required check.
    cmdline_parser_free(&m_record);
    Argv optional({"-C"});
    ASSERT_EQ(cmdline_parser2(optional.argc(), optional.argv(), &m_record, 0, 1, 0), 0);
    EXPECT_EQ(m_record.arg_file_arg, nullptr);
    EXPECT_EQ(m_record.clean_override_given, 1u);
}

TEST_F(ParserTest, RequiredCheckNamesTheGivenProgram) {
    ASSERT_EQ(parse({"-a", "l"}, &m_record), 0);
    EXPECT_EQ(cmdline_parser_required(&m_record, "prog"), 0);

    cmdline_parser_free(&m_record);
    cmdline_parser_init(&m_record);
    EXPECT_EXIT(cmdline_parser_required(&m_record, "prog"), ::testing::ExitedWithCode(1),
                exactly("prog: '--arg-file' ('-a') option required\n"));
}

}  // namespace
