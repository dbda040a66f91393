// Exports of the generated document set checked by outside readers: every
// HTML page (plain and with CSS) by the Nu HTML Checker, every RTF file by
// pandoc, whose paragraph texts must be the document's.
#include "ExportSamples.h"

#include "platform/base/Streams.h"
#include "richtext/model/VLExport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Documents are numbered 0 to 299. Each export option below depends on n modulo a small number, so
// the set mixes the options.
constexpr unsigned SetSize = 300;

// Reads the command's standard output in 64 KiB chunks until end of file. status gets pclose's
// wait status, which is 0 on success, or -1 if popen failed. The callers add 2>&1 to capture error
// output too.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  std::array<char, 65536> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  status = pclose(p);
  return out;
}

// The shell's "command -v" exits with 0 only when the name is found.
bool HaveCommand(const std::string& name) {
  int status = 0;
  RunCommand("command -v " + name + " >/dev/null 2>&1", status);
  return status == 0;
}

// ---- a small JSON reader for pandoc's document tree ----
struct TJson {
  // S holds the text of a string and the raw token of anything unquoted. The reader gives true,
  // false and null Kind Num, so Bool and Null come only from the default. O keeps keys in order.
  // Get returns the first match, or null when the key is absent or the value is not an object.
  enum { Null, Bool, Num, Str, Arr, Obj } Kind = Null;
  std::string S;
  std::vector<TJson> A;
  std::vector<std::pair<std::string, TJson>> O;
  const TJson* Get(const std::string& key) const {
    for (const auto& kv : O)
      if (kv.first == key) return &kv.second;
    return nullptr;
  }
};

// Recursive descent over [P, E). Parse returns false as soon as the input does not fit, and the
// value may then be partly filled.
class TJsonReader {
public:
  explicit TJsonReader(const std::string& s) : P(s.data()), E(s.data() + s.size()) {}
  bool Parse(TJson& v) {
    Skip();
    if (P >= E) return false;
    if (*P == '{') {
      v.Kind = TJson::Obj;
      ++P;
      Skip();
      if (*P == '}') return ++P, true;
      for (;;) {
        TJson key, val;
        Skip();
        if (!ParseString(key.S)) return false;
        Skip();
        if (*P++ != ':') return false;
        if (!Parse(val)) return false;
        v.O.emplace_back(key.S, std::move(val));
        Skip();
        if (*P == ',') {
          ++P;
          continue;
        }
        return *P++ == '}';
      }
    }
    if (*P == '[') {
      v.Kind = TJson::Arr;
      ++P;
      Skip();
      if (*P == ']') return ++P, true;
      for (;;) {
        TJson val;
        if (!Parse(val)) return false;
        v.A.push_back(std::move(val));
        Skip();
        if (*P == ',') {
          ++P;
          continue;
        }
        return *P++ == ']';
      }
    }
    if (*P == '"') {
      v.Kind = TJson::Str;
      return ParseString(v.S);
    }
    // An unquoted token runs up to the next delimiter; "12," gives S "12". An empty token, such as
    // a stray colon, fails.
    const char* start = P;
    while (P < E && !std::strchr(",]} \r\n\t", *P)) ++P;
    v.Kind = TJson::Num;
    v.S.assign(start, P);
    return P > start;
  }

private:
  void Skip() {
    while (P < E && std::isspace(static_cast<unsigned char>(*P))) ++P;
  }
  // Encodes one code point as UTF-8. For example, 0xE9 gives 0xC0|(0xE9>>6) = 0xC3, then
  // 0x80|(0xE9&0x3F) = 0xA9.
  void PutUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  bool ParseString(std::string& out) {
    if (*P++ != '"') return false;
    while (P < E && *P != '"') {
      if (*P == '\\') {
        ++P;
        switch (*P) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            const uint32_t c = static_cast<uint32_t>(std::stoul(std::string(P + 1, 4), nullptr, 16));
            P += 4;
            PutUtf8(c, out);
            break;
          }
          default: out += *P;
        }
        ++P;
      } else {
        out += *P++;
      }
    }
    ++P;
    return true;
  }
  const char* P;
  const char* E;
};

// Pandoc inlines are objects with a tag "t" and contents "c". Spaces and breaks become single
// spaces, and images add nothing. Link and Span keep their inlines in c[1] after the attributes.
// Any other inline whose contents are an array, such as Emph or Strong, is searched for nested
// inlines.
void InlineText(const TJson& inl, std::string& out) {
  const TJson* t = inl.Get("t");
  if (!t) return;
  const TJson* c = inl.Get("c");
  if (t->S == "Str") {
    out += c->S;
  } else if (t->S == "Space" || t->S == "SoftBreak" || t->S == "LineBreak") {
    out += ' ';
  } else if (t->S == "Image") {
    return;
  } else if (t->S == "Link" || t->S == "Span") {
    for (const TJson& x : c->A[1].A) InlineText(x, out);
  } else if (c && c->Kind == TJson::Arr) {
    for (const TJson& x : c->A)
      if (x.Kind == TJson::Obj) InlineText(x, out);
  }
}

// Collects the text of each Para or Plain block, in document order. Runs of spaces are collapsed,
// and leading and trailing spaces dropped: "  a  b " becomes "a b". Blocks left empty are skipped.
// OrderedList keeps its items in c[1] after the list attributes, and Div keeps its blocks in c[1]
// after its attributes. Other block kinds are ignored.
void Blocks(const TJson& blocks, std::vector<std::string>& paras) {
  for (const TJson& b : blocks.A) {
    const TJson* t = b.Get("t");
    const TJson* c = b.Get("c");
    if (!t) continue;
    if (t->S == "Para" || t->S == "Plain") {
      std::string text;
      for (const TJson& x : c->A) InlineText(x, text);
      std::string norm;
      for (char ch : text) {
        if (ch == ' ' && (norm.empty() || norm.back() == ' ')) continue;
        norm += ch;
      }
      while (!norm.empty() && norm.back() == ' ') norm.pop_back();
      if (!norm.empty()) paras.push_back(norm);
    } else if (t->S == "BulletList") {
      for (const TJson& item : c->A) Blocks(item, paras);
    } else if (t->S == "OrderedList") {
      for (const TJson& item : c->A[1].A) Blocks(item, paras);
    } else if (t->S == "Div" || t->S == "BlockQuote") {
      Blocks(t->S == "Div" ? c->A[1] : *c, paras);
    }
  }
}

// The same path names the file when it is saved, goes into the pandoc list and is the Div name the
// filter gives back, so it is also the key for finding each file's result.
std::string RTFName(const qytest::TempDir& dir, unsigned n) { return (dir / ("doc" + std::to_string(n) + ".rtf")).string(); }

// The brackets show leading or trailing spaces and empty paragraphs in the failure messages.
std::string Join(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += "[" + s + "]\n";
  return r;
}

}  // namespace

TEST(ExportValidation, HTMLPagesPassTheNuChecker) {
  const char* src = std::getenv("QY_SOURCE_DIR");
  // QY_SOURCE_DIR overrides the source directory in which the checker is looked for.
  const fs::path jar = fs::path(src ? src : qytest::SourceDir().string()) / "tools/node_modules/vnu-jar/build/dist/vnu.jar";
  ASSERT_TRUE(fs::exists(jar)) << "the set-up installs the checker: " << jar;
  ASSERT_TRUE(HaveCommand("java"));
  qytest::TempDir temp;
  // QY_EXPORT_DIR keeps the pages for a look.
  const char* keep = std::getenv("QY_EXPORT_DIR");
  const fs::path dir = keep ? fs::path(keep) : temp.path();
  for (unsigned n = 0; n < SetSize; ++n) {
    auto sample = MakeExportSample(n);
    TVLDocumentData& d = *sample->Doc;
    const fs::path folder = dir / ("doc" + std::to_string(n));
    fs::create_directories(folder);
    const String path = folder.string() + "/";
    TVLSaveOptions plainOptions;
    if (n % 2) plainOptions.Include(vlsoImageSizes);
    if (n % 3 == 0) plainOptions.Include(vlsoMarkersAsText);
    if (n % 5 == 0) plainOptions.Include(vlsoDefault0Style);
    if (n % 4 == 0) plainOptions.Include(vlsoUseCheckpointsNames);
    plainOptions.Include(vlsoForceNonTextCSS);
    Integer imgNo = 0;
    TVLBackgroundImage back;
    TBitmap backPicture(8, 8);
    // Every seventh document gets an 8 x 8 background in a style from 1 to 4. backPicture lives
    // until the end of the iteration, after both saves.
    if (n % 7 == 0) {
      back.Style = static_cast<TBackgroundStyle>(1 + n % 4);
      back.Image = &backPicture;
    }
    // The title holds "<&>", so each page's title must be escaped to pass the checker.
    ASSERT_TRUE(d.SaveHTMLFile(path + "plain.html", "Entry " + std::to_string(n) + " <&>", "pictures/img",
                               plainOptions, n % 2 ? 0xFFEEDD : clNone, imgNo, 4, 5, 6, 7, &back));
    TVLSaveOptions cssOptions;
    if (n % 3 == 1) cssOptions.Include(vlsoInlineCSS);
    if (n % 4 == 1) cssOptions.Include(vlsoNoDefCSSStyle);
    if (n % 5 == 1) cssOptions.Include(vlsoMarkersAsText);
    TColor cur = clNone;
    // Every sixth CSS page links an external style sheet whose name contains a space.
    const String external = n % 6 == 2 ? "entry style.css" : "";
    ASSERT_TRUE(d.SaveCSSHTMLFile(path + "css.html", "Entry " + std::to_string(n), "img", "P.x { color: red; }",
                                  external, n % 2 ? "cp" : "", cssOptions, clNone, cur, imgNo, 1, 2, 3, 4,
                                  &back));
  }
  int status = 0;
  // One checker run covers all 600 pages; --skip-non-html passes over the pictures and style
  // sheets saved beside them.
  const std::string out = RunCommand("java -Xss4m -jar '" + jar.string() +
                                  "' --errors-only --skip-non-html --format gnu '" + dir.string() + "' 2>&1",
                              status);
  size_t errors = 0;
  std::istringstream lines(out);
  std::string line, first;
  // Any output line with "error" in it is counted, and the first 30 are kept for the message.
  while (std::getline(lines, line)) {
    if (line.find(": error:") == std::string::npos && line.find(":error:") == std::string::npos &&
        line.find("error") == std::string::npos)
      continue;
    if (++errors <= 30) first += line + "\n";
  }
  EXPECT_EQ(errors, 0u) << first;
  // A nonzero exit status also fails the test, with the start of the output.
  EXPECT_EQ(status, 0) << out.substr(0, 4000);
}

// Every sample is saved as RTF with options that depend on n, and its expected paragraphs are kept
// for the comparison after pandoc reads the files back.
TEST(ExportValidation, RTFReadsBackWithTheSameParagraphs) {
  ASSERT_TRUE(HaveCommand("pandoc")) << "the set-up installs pandoc";
  qytest::TempDir dir;
  std::vector<std::vector<std::string>> expected(SetSize);
  for (unsigned n = 0; n < SetSize; ++n) {
    auto sample = MakeExportSample(n);
    TVLDocumentData& d = *sample->Doc;
    TVLRTFOptions options;
    if (n % 2) options.Include(vlrtfSaveStyleSheet);
    if (n % 3) options.Include(vlrtfDuplicateUnicode);
    d.RTFOptions = options;
    ASSERT_TRUE(d.SaveRTF(RTFName(dir, n), false, clWindow, nullptr));
    expected[n] = sample->Paragraphs;
  }
  // Each of a few pandoc processes reads its share of the files one by one
  // in a filter, every file by the RTF reader as "pandoc -f rtf" reads it,
  // and gives back one tree with each file's blocks in a division named by
  // the file. Started once per file, pandoc cost ten times the reading.
  const fs::path filter = dir / "read-each.lua";
  {
    std::ofstream f(filter);
    f << R"(function Pandoc(doc)
  local blocks = {}
  for name in io.lines(os.getenv("QY_RTF_LIST")) do
    local file = assert(io.open(name, "rb"))
    local text = file:read("a")
    file:close()
    local ok, read = pcall(pandoc.read, text, "rtf")
    if ok then
      blocks[#blocks + 1] = pandoc.Div(read.blocks, pandoc.Attr(name))
    else
      blocks[#blocks + 1] = pandoc.Div({pandoc.Plain({pandoc.Str(tostring(read))})}, pandoc.Attr(name, {"failed"}))
    end
  end
  return pandoc.Pandoc(blocks, doc.meta)
end
)";
  }
  // File n goes to list n % 4. Each pandoc reads /dev/null as empty markdown, so its document
  // comes entirely from the filter.
  const unsigned parallel = 4;
  std::vector<std::future<std::pair<int, std::string>>> jobs;
  for (unsigned part = 0; part < parallel; ++part) {
    const fs::path list = dir / ("list" + std::to_string(part));
    {
      std::ofstream f(list);
      for (unsigned n = part; n < SetSize; n += parallel) f << RTFName(dir, n) << "\n";
    }
    // list and filter are captured by value because the job may run after this iteration's
    // variables are gone.
    jobs.push_back(std::async(std::launch::async, [list, filter] {
      int status = 0;
      std::string out = RunCommand("QY_RTF_LIST='" + list.string() + "' pandoc -f markdown -t json --lua-filter='" +
                                       filter.string() + "' /dev/null 2>&1",
                                   status);
      return std::make_pair(status, out);
    }));
  }
  // Each file's blocks by its name, and whether pandoc failed to read it
  // (its blocks then say why).
  std::map<std::string, std::pair<bool, const TJson*>> read;
  // Sized once and never resized, so the pointers that read keeps into the trees stay valid.
  std::vector<TJson> trees(parallel);
  for (unsigned part = 0; part < parallel; ++part) {
    // get() waits for the job; a nonzero status stops the test with pandoc's output.
    const auto [status, json] = jobs[part].get();
    ASSERT_EQ(status, 0) << "pandoc failed: " << json.substr(0, 2000);
    TJsonReader reader(json);
    ASSERT_TRUE(reader.Parse(trees[part]) && trees[part].Get("blocks")) << "not JSON: " << json.substr(0, 500);
    for (const TJson& b : trees[part].Get("blocks")->A) {
      const TJson* c = b.Get("c");
      // Each block must be a Div whose contents are [attributes, blocks], with attributes [name,
      // classes, key-values], as the filter builds it.
      ASSERT_TRUE(b.Get("t") && b.Get("t")->S == "Div" && c && c->A.size() == 2 && c->A[0].A.size() == 3);
      const TJson& attr = c->A[0];
      // Only the "failed" class is ever added, so a non-empty class list means the read failed.
      read[attr.A[0].S] = {!attr.A[1].A.empty(), &c->A[1]};
    }
  }
  unsigned failures = 0;
  // Checking stops after five failing documents to keep the output short.
  for (unsigned n = 0; n < SetSize && failures < 5; ++n) {
    SCOPED_TRACE("document " + std::to_string(n));
    const auto found = read.find(RTFName(dir, n));
    if (found == read.end()) {
      ADD_FAILURE() << "pandoc gave nothing back";
      ++failures;
      continue;
    }
    const auto [failed, blocks] = found->second;
    std::vector<std::string> paras;
    Blocks(*blocks, paras);
    // A failed read's blocks hold pandoc's error text, which the message shows.
    if (failed) {
      ADD_FAILURE() << "pandoc failed: " << Join(paras);
      ++failures;
    } else if (paras != expected[n]) {
      ADD_FAILURE() << "ours:\n" << Join(expected[n]) << "pandoc's:\n" << Join(paras);
      ++failures;
    }
  }
}
