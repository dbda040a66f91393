// Memory over a working day's steps in the real program, in a process of
// its own per run (a home and documents folder of its own, the journal made
// by an earlier start: a 4 MB entry yesterday, a short one the day before,
// protected by a password). From the cover of a start: Open, Alt+P to the
// long day, five round trips to the short day and back (Alt+P, Alt+N), three
// prints of the long day to a PDF file and its preview, then Lock.
// Counters, in MB: memory in use (handed out by the heap and not given back)
// and resident, at the cover of the start ("fresh"), after the work
// ("worked") and at the cover after Lock ("locked"); "locked/fresh in use"
// is their ratio. Seconds of the work and milliseconds of the Lock.
#include "BenchProgram.h"
#include "BenchText.h"

#include "app/QYJournalReport.h"
#include "app/QYJournals.h"
#include "app/QYPrintPreview.h"
#include "platform/base/DateTime.h"
#include "platform/base/Streams.h"
#include "platform/gui/Printers.h"
#include "richtext/model/VLUni.h"
#include "richtext/view/VLPrint.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;
double SecondsSince(TClock::time_point t) { return std::chrono::duration<double>(TClock::now() - t).count(); }

double InUseMB() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
}

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The VLF of an entry of runs: body text, bold headings, italic runs.
String EntryOf(const std::vector<TBenchRun>& runs) {
  TEntryDocument doc;
  for (Integer i = 0; i < 3; ++i) {
    TFontInfo* f = i == 0 ? doc.Style.TextStyles->Items(0) : doc.Style.TextStyles->Add();
    f->Unicode = true;
    if (i == 1) f->Style = TFontStyles{fsBold};
    if (i == 2) f->Style = TFontStyles{fsItalic};
  }
  for (const TBenchRun& r : runs)
    doc.Data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(r.Text)), r.Style, r.ParaStart ? 0 : -1,
                                   TVLTag());
  TMemoryStream s;
  doc.SaveVLF(s);
  return String(s.Memory(), static_cast<size_t>(s.GetSize()));
}

// One start of the program on root: "make" opens the journal (making it),
// stores the entries, sets the password and ends; "day" works as above and
// writes its figures to out as "name=value" lines.
int Child(const std::string& mode, const fs::path& root, const std::string& out) {
  std::map<std::string, double> figures;
  TPrinter pdf;
  pdf.OutputFileName = (root / "day.pdf").string();
  const auto step = [&](TformQuilloryMain* m) {
    const auto end = [m] {
      m->ActionExit->Execute();
    };
    if (mode == "day") {
      figures["fresh in use"] = InUseMB();
      figures["fresh resident"] = ResidentMB();
    }
    m->pbOpenQuilloryClick(m);
    TOpenJournal* j = CurrentJournal;
    if (!j || !j->EditorWindow || !FormPrintPreview) {
      std::fprintf(stderr, "no journal open\n");
      Application->Terminate();
      return;
    }
    const Integer today = static_cast<Integer>(Date());
    if (mode == "make") {
      StoreBenchEntries(j->JournalID,
                        {{today - 1, EntryOf(BenchStyledDocument(4 << 20))}, {today - 2, EntryOf(BenchStyledDocument(300))}});
      ProtectBenchJournal();
      end();
      return;
    }
    const auto work = TClock::now();
    m->ActionDatePrevious->Execute();
    for (int k = 0; k < 5; ++k) {
      m->ActionDatePrevious->Execute();
      m->ActionDateNext->Execute();
    }
    if (!CurrentJournal || std::floor(CurrentJournal->EntryDate) != today - 1) {
      std::fprintf(stderr, "not on the long day\n");
      Application->Terminate();
      return;
    }
    ProfileSettings.ConfirmPrint = false;
    FormPrintPreview->VLPrint1->PrinterOverride = &pdf;
    for (int k = 0; k < 3; ++k) BuildJournalReport(roPrint, rsCurrentEntry, rlPagePerDay);
    BuildJournalReport(roPreview, rsCurrentEntry, rlPagePerDay);
    FormPrintPreview->VLPrint1->PrinterOverride = nullptr;
    Application->ProcessMessages();
    figures["work s"] = SecondsSince(work);
    figures["worked in use"] = InUseMB();
    figures["worked resident"] = ResidentMB();
    const auto lock = TClock::now();
    m->ActionLockExecute(m);
    Application->ProcessMessages();
    figures["lock ms"] = SecondsSince(lock) * 1000;
    figures["locked in use"] = InUseMB();
    figures["locked resident"] = ResidentMB();
    end();
  };
  const int code = RunBenchProgram(root, step);
  if (!out.empty()) {
    std::ofstream f(out);
    for (const auto& [k, v] : figures) f << k << "=" << v << "\n";
  }
  return code;
}

fs::path GRoot;

void WorkingDay(benchmark::State& state) {
  if (!fs::exists(GRoot / "made")) {
    if (!RunBenchChild({"make", GRoot.string(), ""})) {
      state.SkipWithError("the journal could not be made");
      return;
    }
    std::ofstream(GRoot / "made") << "";
  }
  std::map<std::string, double> sums;
  const std::string out = (GRoot / "figures.txt").string();
  for (auto _ : state) {
    fs::remove(out);
    if (!RunBenchChild({"day", GRoot.string(), out})) {
      state.SkipWithError("the program failed");
      return;
    }
    state.PauseTiming();
    std::ifstream f(out);
    std::string line;
    int read = 0;
    while (std::getline(f, line)) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      sums[line.substr(0, eq)] += std::stod(line.substr(eq + 1));
      ++read;
    }
    state.ResumeTiming();
    if (read == 0) {
      state.SkipWithError("no figures");
      return;
    }
  }
  for (const auto& [k, v] : sums)
    state.counters[k.ends_with(" s") || k.ends_with(" ms") ? k : k + " MB"] =
        benchmark::Counter(v, benchmark::Counter::kAvgIterations);
  if (sums["fresh in use"] > 0)
    state.counters["locked/fresh in use"] = sums["locked in use"] / sums["fresh in use"];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], argv[4]);
  if (argc >= 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], "");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  GRoot = fs::temp_directory_path() / ("qybench-day-" + std::to_string(::getpid()));
  fs::remove_all(GRoot);
  fs::create_directories(GRoot);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("WorkingDay", WorkingDay)->Unit(benchmark::kSecond)->Iterations(2);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(GRoot, ec);
  return 0;
}
