// The texts of a run prepared ahead, on all CPUs at once, while the pair loop prints and writes in
// its own order.
//
// The pair loop needs one text after the other, and most texts are small and gain little from
// threads of their own; so every text is prepared (prepared_text.hpp) on a worker of its own,
// in the order the loop will ask for them, and handed over whole when the loop asks. The files a
// text derives are written here too, but only under temporary names: nothing is printed and no
// file is put in place, so every message and file is where the loop puts it (the loop renames),
// whatever the number of threads, and a failure found early waits in its text until the loop
// reaches it. With one thread there are no workers, and each text is prepared when it is asked
// for.
#ifndef VELMOR_DERIVED_FILES_TEXTS_AHEAD_HPP
#define VELMOR_DERIVED_FILES_TEXTS_AHEAD_HPP

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "derived_files/prepared_text.hpp"
#include "parallel/work_counter.hpp"

class CTextsAhead {
  public:
    // Starts the work on the sources, in the order they will be asked for, each once, on up to
    // `threads` threads. Texts prepared and not yet taken hold about `bytes` at most (always room
    // for one). progress, when given, counts the bytes of the files prepared (TotalBytes in all).
    CTextsAhead(std::vector<TextSource> sources, const PrepareOptions& options, std::uint64_t bytes,
                velmor::WorkCounter* progress);
    // Waits for the work under way, drops the rest.
    ~CTextsAhead();
    CTextsAhead(const CTextsAhead&) = delete;
    CTextsAhead& operator=(const CTextsAhead&) = delete;

    // The text of fastaFile, waiting for it when its work is under way and doing it at once, on
    // every thread, when it was not started yet. Each source is taken once; nullptr for a file
    // not listed or taken before.
    std::unique_ptr<PreparedText> Take(const std::string& fastaFile);

    // Bytes of all the sources' files, as the progress counts them.
    std::uint64_t TotalBytes() const;

  private:
    // failed: the worker could not finish it (short of memory); the loop does it itself.
    enum class State { waiting, running, done, failed, taken };
    struct Slot {
        State state = State::waiting;
        std::uint64_t fileBytes = 0;  // of its FASTA file (clean file with --clean-override)
        std::uint64_t bytes = 0;      // held from its start until taken
        std::unique_ptr<PreparedText> result;
    };

    void Work(unsigned share);
    std::unique_ptr<PreparedText> Prepare(std::size_t k, unsigned threads) const;

    std::vector<TextSource> m_sources;
    PrepareOptions m_options;  // with all of the run's threads
    std::uint64_t m_allowance;
    velmor::WorkCounter* m_progress;
    std::size_t m_mostAhead;  // within the limit of open files: results hold staged files
    std::map<std::string, std::size_t> m_index;  // by FASTA name
    std::mutex m_lock;                           // guards everything below
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;    // first slot no worker has looked at
    std::uint64_t m_held = 0;  // bytes of running slots and results not yet taken
    std::size_t m_ahead = 0;   // running slots and results not yet taken
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

#endif
