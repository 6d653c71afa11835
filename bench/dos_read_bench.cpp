// Host cost of reading a record file through the DOS services as a scan reads a day log:
// Eof, FilePos and one 559-byte BlockRead per record. Beside it, the same bytes read from
// the page cache in large host reads, the floor a scan can come near.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pc/pc.h"

namespace {

constexpr uint32_t kRecordSize = 559;
constexpr int kRecords = 10000;

// A working directory with one day log of kRecords records, made once per run.
const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dosreadXXXXXX").string();
    std::filesystem::path d = ::mkdtemp(pattern.data());
    std::string bytes(static_cast<std::size_t>(kRecordSize) * kRecords, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 559);
    std::ofstream(d / "DAY.LOG", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    std::atexit([] { std::filesystem::remove_all(WorkDir()); });
    return d;
  }();
  return dir;
}

struct BenchPc {
  BenchPc() {
    platform::PcOptions options;
    options.settings["SCREEN_DUMP"] = "";
    options.workDir = WorkDir().string();
    pc = std::make_unique<platform::Pc>(options);
    platform::InstallPc(pc.get());
  }
  ~BenchPc() { platform::InstallPc(nullptr); }
  std::unique_ptr<platform::Pc> pc;
};

// The whole file, record by record; items are records.
void DosRecordScan(benchmark::State& state) {
  namespace dos = platform::dos;
  BenchPc b;
  char record[kRecordSize];
  for (auto _ : state) {
    dos::File f;
    dos::Assign(f, "DAY.LOG");
    dos::Reset(f, kRecordSize);
    int64_t records = 0;
    while (!dos::Eof(f)) {
      benchmark::DoNotOptimize(dos::FilePos(f));
      uint32_t got = 0;
      dos::BlockRead(f, record, 1, &got);
      if (got != 1) break;
      benchmark::DoNotOptimize(record[100]);
      ++records;
    }
    dos::Close(f);
    if (records != kRecords || dos::IOResult() != 0) state.SkipWithError("short scan");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * kRecords * kRecordSize);
}
BENCHMARK(DosRecordScan)->Unit(benchmark::kMillisecond);

// The same bytes from the page cache in reads of 1 MiB.
void PageCacheRead(benchmark::State& state) {
  std::string path = (WorkDir() / "DAY.LOG").string();
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    int64_t total = 0;
    for (;;) {
      ssize_t n = ::read(fd, block.data(), block.size());
      if (n <= 0) break;
      benchmark::DoNotOptimize(block[100]);
      total += n;
    }
    ::close(fd);
    if (total != int64_t(kRecordSize) * kRecords) state.SkipWithError("short read");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * kRecords * kRecordSize);
}
BENCHMARK(PageCacheRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
