// parvix-cli's start: whole runs (start, answer, exit) of the tool as a script calls it, timed
// from the spawn to the end of the wait, beside `wc -l /dev/null`, the floor of any program start
// on this machine. Each run is one iteration; "median_ms" is the median of the single runs (the
// mean that the benchmark library prints suffers from the noise of a shared machine).
//
// Instruction counts, which the noise does not touch, come from callgrind:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null build/src/cli/parvix-cli --help

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

/// Runs the command once with its output thrown away; the wall time in seconds.
double runOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status))
        throw std::runtime_error(command[0] + " did not end normally");
    return std::chrono::duration<double>(end - start).count();
}

void BM_Start(benchmark::State& state, const std::vector<std::string>& command) {
    std::vector<double> times;
    for (auto _ : state) {
        const double t = runOnce(command);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
}

const std::string kCli = PARVIX_CLI;
const std::string kFolder = PARVIX_SAMPLES "/real-4layer";
const std::string kArchive = PARVIX_SAMPLES "/real-4layer.zip-px";

} // namespace

BENCHMARK_CAPTURE(BM_Start, wc_devnull, std::vector<std::string>{"/usr/bin/wc", "-l", "/dev/null"})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, help, std::vector<std::string>{kCli, "--help"})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, usage_error, std::vector<std::string>{kCli, "nonsense"})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
// A small real board: what a script pays per answer, start included.
BENCHMARK_CAPTURE(BM_Start, info_folder, std::vector<std::string>{kCli, "info", kFolder})
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, info_archive, std::vector<std::string>{kCli, "info", kArchive})
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, bom_folder, std::vector<std::string>{kCli, "bom", kFolder})
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
