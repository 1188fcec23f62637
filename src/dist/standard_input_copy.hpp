// Standard input given as a FASTA file ("-"): copied once into a private temporary folder, since
// the run opens each input by name more than once (checks, cleaning). The copy is called
// "stdin", which gives the row its label, and is removed when the run ends (or a signal ends
// it).
#ifndef VELMOR_DIST_STANDARD_INPUT_COPY_HPP
#define VELMOR_DIST_STANDARD_INPUT_COPY_HPP

#include <string>

namespace velmor {
struct TemporarySlot;
}

class CStandardInputCopy {
  public:
    CStandardInputCopy() = default;
    ~CStandardInputCopy();
    CStandardInputCopy(const CStandardInputCopy&) = delete;
    CStandardInputCopy& operator=(const CStandardInputCopy&) = delete;

    // Copies standard input; throws DistSystem when the copy cannot be made. Returns its path.
    const std::string& Make();
    // The copy's path, empty before Make.
    const std::string& Path() const { return m_path; }

  private:
    std::string m_folder;
    std::string m_path;
    int m_folderFd = -1;                      // the folder, open for the signal handler
    velmor::TemporarySlot* m_slot = nullptr;  // the copy's entry in the registry of temporaries
};

#endif
