// The corpus replay: runs every file of a fuzz target's corpus through the target once, as an
// ordinary program without libFuzzer, so that the test suite (and its sanitizer pass) keeps every
// input that once crashed or found new paths working. Each target is built once more with this
// main in place of libFuzzer's:
//   parvix_replay_<target> PATH...     (files, or folders whose files are read in name order)
// Exits 0 when every input ran; a fault ends it the way it ends the fuzzer (abort, sanitizer
// report) right after the name of the input, which replays alone with the same command.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#ifdef PARVIX_REPLAY_SLOW_UNWIND
// libzip is built without frame pointers: only the slow unwinder shows the frame that the
// suppression of its one known leak names (tests/lsan.supp); ten frames reach it, and a short
// walk costs far less on every allocation. Options given in ASAN_OPTIONS win.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:malloc_context_size=10";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:zip_fopen_index_encrypted\n";
}
#endif

namespace {

namespace fs = std::filesystem;

bool readWhole(const fs::path& path, std::vector<char>& bytes) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    return in && in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) &&
           in.gcount() == static_cast<std::streamsize>(bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "error: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        // An empty corpus is a mistake in the set-up, not a pass.
        std::fprintf(stderr, "error: no inputs found\n");
        return 2;
    }

    std::vector<char> bytes;
    for (const fs::path& path : inputs) {
        if (!readWhole(path, bytes)) {
            std::fprintf(stderr, "error: cannot read %s\n", path.string().c_str());
            return 2;
        }
        std::fprintf(stderr, "%s\n", path.string().c_str());
        std::fflush(stderr);
        // A heap copy of exactly the input's size, as libFuzzer hands it over, so that the
        // address sanitizer sees a read past its end.
        const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
        LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
