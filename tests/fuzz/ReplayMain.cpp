// Replays inputs through a fuzz harness without fuzzing: every file of each folder named on the
// command line (a file named there is replayed itself), in name order, so a run is deterministic.
// Files whose name starts with a dot are skipped, and so is a folder that does not exist (a harness
// with no regression yet has no folder of them). A harness that finds a fault aborts, which fails the
// test that runs the replay.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<char> readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path root(argv[i]);
        std::vector<fs::path> files;
        if (fs::is_directory(root)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
                if (entry.is_regular_file() && entry.path().filename().string().rfind('.', 0) != 0)
                    files.push_back(entry.path());
            }
        } else if (fs::is_regular_file(root)) {
            files.push_back(root);
        } else {
            std::fprintf(stderr, "replay: %s does not exist, skipped\n", argv[i]);
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::fprintf(stderr, "replay: %s\n", file.c_str());
            const std::vector<char> input = readAll(file);
            // An empty vector's data() may be null; the fuzzer always hands over a valid pointer.
            static const uint8_t empty = 0;
            const uint8_t* data = input.empty() ? &empty : reinterpret_cast<const uint8_t*>(input.data());
            LLVMFuzzerTestOneInput(data, input.size());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
