// Writes entries into the journal of the real program's tests while the
// program is not running, as the program itself stores them:
//   qy_write_entries PASSWORD LIKE FIRST FILE...
// The database folder is the one the program finds in the same environment
// (HOME, XDG_*), opened with the journal password. LIKE is a UTF-8 text
// that was pasted into today's entry of one journal and saved through the
// program's window: built here the way the entries are built (that entry's
// styles, layout and colour, one paragraph a line), it must give the very
// bytes the program stored, or nothing is written. Each FILE (UTF-8) then
// becomes the entry of a day of that journal, from today + FIRST on, with
// the caret at its end as a paste leaves it; all in one transaction.
// Where the forms differ, both are left in the working folder.
//   qy_write_entries --check PASSWORD LIKE FIRST FILE...
// reads those days' entries back instead: each must read as its FILE.
#include "app/QYDatabase.h"
#include "app/QYEntryStore.h"
#include "platform/base/CodePages.h"
#include "platform/base/DateTime.h"
#include "platform/base/Streams.h"
#include "platform/db/DBTables.h"
#include "platform/gui/Graphics.h"
#include "richtext/model/VLUni.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TBuilt {
  String Blob;
  Integer CaretItemNo = 0, CaretOffset = 0;
};

String ReadFile(const char* name) {
  std::ifstream f(name, std::ios::binary);
  if (!f) throw std::runtime_error(std::string("cannot read ") + name);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The text as a paste into an empty entry leaves it: a paragraph for each
// line (a last line break gives an empty last one), in the styles, layout
// and colour of the stored entry `like` and its first item's text and
// paragraph style, saved as the entry's editor saves (with its background,
// none).
TBuilt Build(const String& like, const String& text) {
  TEntryDocument doc;
  TStringStream in(like);
  if (!doc.LoadVLF(in) || doc.Data.GetItemCount() == 0) throw std::runtime_error("the stored entry does not read");
  const Integer style = doc.Data.GetItemStyle(0), para = doc.Data.GetItemPara(0);
  doc.Data.Clear();
  for (size_t at = 0;;) {
    const size_t end = text.find('\n', at);
    const String line = text.substr(at, end == String::npos ? String::npos : end - at);
    doc.Data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(line)), style, para, TVLTag());
    if (end == String::npos) break;
    at = end + 1;
  }
  TBuilt built;
  built.CaretItemNo = doc.Data.GetItemCount() - 1;
  built.CaretOffset = doc.Data.GetItemEndOffset(built.CaretItemNo);
  TMemoryStream out;
  const TBitmap noBackground;
  if (!doc.Data.SaveVLFToStream(out, false, doc.Color, &noBackground, bsNoBitmap, &doc.Layout))
    throw std::runtime_error("the entry does not save");
  built.Blob = out.Bytes();
  return built;
}

// The entries of the days the files were written to, each read back as
// text (a paragraph a line): 0 when every one reads as its file.
int Check(int argc, char** argv, Integer today, Integer first) {
  int differ = 0;
  for (int i = 4; i < argc; ++i) {
    const double day = today + first + (i - 4);
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add("SELECT JournalText, Editor FROM QUILLORY WHERE JournalDate = :bDate");
    q.ParamByName("bDate").SetAsDate(day);
    q.Open();
    const String file = ReadFile(argv[i]);
    int rows = 0;
    for (; !q.Eof(); q.Next(), ++rows) {
      TEntryDocument doc;
      TStringStream in(q.FieldByName("JournalText").AsString());
      const String text = q.FieldByName("Editor").AsString() == "VLF" && doc.LoadVLF(in) ? doc.Text() : String();
      if (text == file) continue;
      size_t at = 0;
      while (at < text.size() && at < file.size() && text[at] == file[at]) ++at;
      std::fprintf(stderr, "the entry of today + %d reads otherwise than %s from byte %zu on: \"%s\"\n",
                   static_cast<int>(first + (i - 4)), argv[i], at, text.substr(at, 60).c_str());
      ++differ;
    }
    if (rows != 1) {
      std::fprintf(stderr, "%d entries of today + %d\n", rows, static_cast<int>(first + (i - 4)));
      ++differ;
    }
  }
  if (differ == 0) std::printf("%d entries from today + %d on read as written\n", argc - 4, static_cast<int>(first));
  return differ == 0 ? 0 : 1;
}

int Run(int argc, char** argv, bool check) {
  const String password = argv[1];
  const String like = ReadFile(argv[2]);
  const Integer first = std::atoi(argv[3]);
  const TDatabaseFolders folders = SystemDatabaseFolders();
  RegisterDocumentFormats();
  RegisterAlias(folders.DataDir);
  QuillorySession().AddPassword(password);
  const Integer today = static_cast<Integer>(Date());
  if (check) return Check(argc, argv, today, first);

  // The journal whose entry of today is LIKE, stored as built here.
  Integer journalID = -1;
  String stored;
  {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add("SELECT JournalID, JournalText, Editor, ItemNumber, ItemOffset FROM QUILLORY WHERE JournalDate = :bDate");
    q.ParamByName("bDate").SetAsDate(today);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const String blob = q.FieldByName("JournalText").AsString();
      const Integer id = q.FieldByName("JournalID").AsInteger();
      if (q.FieldByName("Editor").AsString() != "VLF") continue;
      const TBuilt built = Build(blob, like);
      const bool caret = q.FieldByName("ItemNumber").AsInteger() == built.CaretItemNo &&
                         q.FieldByName("ItemOffset").AsInteger() == built.CaretOffset;
      std::fprintf(stderr, "journal %d, today: %zu bytes stored, %zu built from %s%s\n", static_cast<int>(id),
                   blob.size(), built.Blob.size(), argv[2], caret ? "" : ", the caret elsewhere");
      if (built.Blob == blob) {
        journalID = id;
        stored = blob;
      } else {
        // Both forms, for a look at where they part.
        const std::string prefix = "journal" + std::to_string(id);
        std::ofstream(prefix + "-stored.vlf", std::ios::binary) << blob;
        std::ofstream(prefix + "-built.vlf", std::ios::binary) << built.Blob;
      }
    }
  }
  if (journalID < 0) {
    std::fprintf(stderr, "no entry of today is stored as %s built here would be: nothing written\n", argv[2]);
    return 1;
  }

  TDatabase db;
  db.SessionName = SessionName;
  db.AliasName = AliasName;
  db.StartTransaction();
  TQuery q;
  BindToDatabase(q);
  q.SQL.Add("INSERT INTO Quillory ( JournalID, JournalDate, JournalText, ItemNumber, ItemOffset, CreatedDate, "
            "ModifiedDate, Editor ) VALUES ( :bJournalID, :bJournalDate, :bJournalText, :bItemNumber, "
            ":bItemOffset, :bCreatedDate, :bModifiedDate, 'VLF' )");
  q.Prepare();
  // A file named again is built once.
  std::map<std::string, TBuilt> builds;
  for (int i = 4; i < argc; ++i) {
    auto found = builds.find(argv[i]);
    if (found == builds.end()) found = builds.emplace(argv[i], Build(stored, ReadFile(argv[i]))).first;
    const TBuilt& built = found->second;
    q.ParamByName("bJournalID").SetAsInteger(journalID);
    q.ParamByName("bJournalDate").SetAsDate(today + first + (i - 4));
    q.ParamByName("bJournalText").SetAsBlob(built.Blob, ftFmtMemo);
    q.ParamByName("bItemNumber").SetAsInteger(built.CaretItemNo);
    q.ParamByName("bItemOffset").SetAsInteger(built.CaretOffset);
    q.ParamByName("bCreatedDate").SetAsDateTime(Now());
    q.ParamByName("bModifiedDate").SetAsDateTime(Now());
    q.ExecSQL();
  }
  db.Commit();
  std::printf("%d entries written into journal %d from today + %d on\n", argc - 4, static_cast<int>(journalID),
              static_cast<int>(first));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc > 1 && std::string(argv[1]) == "--check";
  if (argc - check < 5) {
    std::fprintf(stderr, "usage: %s [--check] PASSWORD LIKE FIRST FILE...\n", argv[0]);
    return 2;
  }
  // The documents' fonts need a toolkit; no window is shown.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication toolkit(argc, argv);
  try {
    const int code = Run(argc - check, argv + check, check);
    CloseDatabaseSession();
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
