// The suffix array files a run will make sure of, worked out ahead on all CPUs at once.
//
// The pair loop makes sure of one suffix array file after the other, each check or sort on its
// own; most of these are small and gain little from threads of their own. Here, before the loop
// reaches them, every listed text is read (or cleaned in memory when its clean file does not
// exist yet or is older than its FASTA file), turned into the text searched in the form
// compared, its suffix array file read and checked, and where it is missing or unfit the suffix
// array sorted. Nothing is printed or written: the loop still prints every message and
// writes every file where it does today, and only takes a result whose text is byte for byte
// the one it reads and whose file is still in the state judged. Whatever could not be worked
// out (a file that cannot be read, a sort that fails) is left to the loop, which then fails
// with its own messages.
#ifndef VELMOR_ENGINE_ARRAYS_AHEAD_HPP
#define VELMOR_ENGINE_ARRAYS_AHEAD_HPP

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "atomic_file/file_stamp.hpp"
#include "engine/compare_form.hpp"

class CArraysAhead {
  public:
    // A text of the run: its clean file and the FASTA file it is cleaned from.
    struct Source {
        std::string textName;  // the name the searched text's suffix array file is made from
        std::string cleanName;
        std::string fastaName;
    };
    // What was found for one text.
    struct Result {
        std::string text;        // the searched text judged, in the form compared
        bool valid = false;      // the suffix array file holds their suffix array
        velmor::FileStamp file;  // state of the suffix array file judged (all zero: none)
        std::unique_ptr<std::int32_t[]> sa;  // the entries sorted when not valid
    };

    // Starts the work on the sources in the order they will be asked for, each once. Results
    // waiting to be taken hold at most about `bytes` (always room for one). A clean file that
    // does not exist is computed from the FASTA file unless cleanOverride is set.
    CArraysAhead(std::vector<Source> sources, bool cleanOverride, CompareForm form,
                 std::uint64_t bytes);
    // Waits for the work under way, drops the rest.
    ~CArraysAhead();
    CArraysAhead(const CArraysAhead&) = delete;
    CArraysAhead& operator=(const CArraysAhead&) = delete;

    // The result for textName, waiting for it when its work is under way and doing it at once
    // when it was not started yet; nullptr when it is not listed, was taken before or could not
    // be worked out.
    std::unique_ptr<Result> Take(const std::string& textName);

  private:
    enum class State { waiting, running, done, gone };
    struct Slot {
        State state = State::waiting;
        std::uint64_t bytes = 0;  // held from its start until taken
        std::unique_ptr<Result> result;
    };

    void Work(unsigned share);
    std::unique_ptr<Result> Prepare(const Source& source) const;

    std::vector<Source> m_sources;
    bool m_cleanOverride;
    CompareForm m_form;
    // Sorts only where no progress line would show them (a terminal watches them one by one, in
    // the loop); files that need no sort are checked ahead all the same.
    bool m_sortAhead;
    std::uint64_t m_allowance;
    std::map<std::string, std::size_t> m_index;  // by text name
    std::mutex m_lock;                           // guards everything below
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;    // first slot no worker has looked at
    std::uint64_t m_held = 0;  // bytes of running slots and results not yet taken
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

#endif
