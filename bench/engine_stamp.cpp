// An engine for bench_conversion that does nothing but note when it started:
// the monotonic clock in nanoseconds, into the file RENDOLIA_BENCH_STAMP names.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    const char *Path = std::getenv("RENDOLIA_BENCH_STAMP");
    std::FILE *File = Path ? std::fopen(Path, "w") : nullptr;
    if (!File)
        return 1;
    std::fprintf(File, "%lld\n", static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec);
    return std::fclose(File) == 0 ? 0 : 1;
}
