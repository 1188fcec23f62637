#include "run_velmor.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmor_test {
namespace {

std::string make_temp_dir(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("velmor-") + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TempDir::TempDir() : m_path(make_temp_dir("test")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files or folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    fs::path target = file(name);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::read(const std::string& name) const { return slurp(file(name)); }

bool TempDir::exists(const std::string& name) const { return fs::exists(file(name)); }

void TempDir::remove(const std::string& name) const { fs::remove(file(name)); }

std::vector<std::string> TempDir::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const char* velmor_binary() {
    const char* overridden = std::getenv("VELMOR_TEST_BINARY");
    return overridden != nullptr ? overridden : VELMOR_BINARY;
}

RunResult run_program_as(const TempDir& dir, const std::string& program,
                         const std::vector<std::string>& argv) {
    // Captured streams go to a separate folder so that they never show among the run's files.
    const std::string capture = make_temp_dir("capture");
    const std::string out_path = capture + "/stdout";
    const std::string err_path = capture + "/stderr";

    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (program.find('/') != std::string::npos) {
            execv(program.c_str(), args.data());
        } else {
            execvp(program.c_str(), args.data());
        }
        _exit(127);
    }

    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
    }
    RunResult result;
    if (WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        result.signaled = true;
        result.status = 128 + WTERMSIG(wait_status);
    }
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    std::error_code ignored;
    fs::remove_all(capture, ignored);
    return result;
}

RunResult run_program(const TempDir& dir, const std::vector<std::string>& argv) {
    return run_program_as(dir, argv.at(0), argv);
}

RunResult run_velmor(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"velmor"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program_as(dir, velmor_binary(), argv);
}

}  // namespace velmor_test
