// Writing and reading management-set files of many blocks: the atomic save with its checksum,
// and the open's checks followed by reading every block and a few of its fields.
// bench-deps: core
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/benchfolder.h"
#include "core/checksum.h"
#include "core/devstate.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/verinfo.h"

namespace {

// One block shaped like a disk's: state lines, a name, a list field and attribute lines.
void appendDiskBlock(std::string& block, std::int32_t refId) {
  block = "{\nobject_type: PhysicalDisk\nRef_Id: " + std::to_string(refId) + "\n";
  DeviceState state;
  state.setRealState(3);
  state.saveYourself(block);
  block += "iName: disk " + std::to_string(refId) + "\niPorts: ";
  for (int p = 0; p < 4; ++p) writeIdList(block, "iPorts: ", std::to_string(refId * 4 + p));
  writeIdList(block, "iPorts: ", "EndOfList");
  block += "\nLLAttrs: 2\nRDE_Name : 39 : hdisk" + std::to_string(refId) +
           "\nRDE_RealState : 36 : 3\n}\n";
}

std::uintmax_t writeSet(const std::string& target, std::int64_t blocks) {
  AtomicSave save(target);
  OutFile& out = save.out();
  VersionInfo("Real").saveYourself(out);
  StanzaCounter::reset();
  std::string block;
  for (std::int64_t i = 0; i < blocks; ++i) {
    appendDiskBlock(block, StanzaCounter::next());
    out.endLine(block);
  }
  out.endLine("STANZA_COUNT: " + std::to_string(StanzaCounter::count()));
  save.commit();
  return std::filesystem::file_size(target);
}

void BM_WriteSet(benchmark::State& state) {
  std::string target = benchfiles::folder() + "/write" + std::to_string(state.range(0)) + ".kls";
  std::uintmax_t bytes = 0;
  for (auto _ : state) bytes += writeSet(target, state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ReadSet(benchmark::State& state) {
  std::string target = benchfiles::folder() + "/read" + std::to_string(state.range(0)) + ".kls";
  std::uintmax_t size = writeSet(target, state.range(0));
  std::int64_t sum = 0;
  for (auto _ : state) {
    InFile in(target);
    std::int32_t count = readStanzaCount(in);
    std::string stored = valueAfterKey(in.findLineFromStart("checksum:"), "checksum:");
    benchmark::DoNotOptimize(stored == in.computeChecksum());
    in.readObject();
    VersionInfo header(in);
    for (std::int32_t i = 1; i < count; ++i) {
      auto lines = in.readObject();
      DeviceState st;
      st.restore(*lines);
      List<std::string> ports;
      splitList(readIdList(*lines, "iPorts:"), ports);
      sum += readInt(*lines, "Ref_Id:", 0) + static_cast<std::int64_t>(ports.size());
      benchmark::DoNotOptimize(readString(*lines, "iName:"));
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

BENCHMARK(BM_WriteSet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
