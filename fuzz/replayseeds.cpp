// A fuzz harness as a plain program: replays the inputs in the folder named on the command
// line through LLVMFuzzerTestOneInput once each, in name order, as libFuzzer would run its
// corpus. A seed that crashes the reader, aborts or trips a sanitizer ends the program
// with that failure; the seed is named before it runs. An unreadable or empty folder fails
// too, so a harness whose seeds went missing is noticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> seeds;
    for (fs::directory_iterator it(argv[1], error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            seeds.push_back(it->path());
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 2;
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "%s holds no seed inputs\n", argv[1]);
        return 2;
    }
    std::sort(seeds.begin(), seeds.end());

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path &seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        std::vector<char> bytes(fs::file_size(seed, error));
        if (error || !in.read(bytes.data(), std::streamsize(bytes.size())) || in.peek() != EOF) {
            std::fprintf(stderr, "%s cannot be read\n", seed.c_str());
            return 2;
        }
        std::printf("%s: %zu bytes\n", seed.filename().c_str(), bytes.size());
        std::fflush(stdout);
        // Never a null pointer, also for an empty input, as libFuzzer passes it.
        static const uint8_t none = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &none : reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    std::printf("%zu seed inputs replayed\n", seeds.size());
    return 0;
}
