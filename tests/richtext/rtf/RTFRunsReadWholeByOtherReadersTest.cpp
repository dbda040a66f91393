// The RTF we hand to the office suite and to the document converter (every
// Save a Copy through them, the clipboard) is read whole by them: a run of
// any character format we write leaves the rest of its paragraph in place,
// in order, as the entry shows it.
#include "RTFTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <regex>

namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// Words in order, blanks of any kind and line breaks between them as one
// blank, letters in lower case (a run in capitals may be read as typed or
// as shown).
std::string Normal(const std::string& text) {
  std::string r;
  bool blank = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The byte order mark, a no-break space and a line separator.
    const bool nbsp = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0;
    const bool mark = c == 0xEF && text.compare(i, 3, "\xEF\xBB\xBF") == 0;
    const bool separator = c == 0xE2 && text.compare(i, 3, "\xE2\x80\xA8") == 0;
    if (c <= ' ' || nbsp || mark || separator) {
      if (!blank && !mark) r += ' ';
      blank = blank || !mark;
      i += nbsp ? 1 : mark || separator ? 2 : 0;
      continue;
    }
    r += static_cast<char>(std::tolower(c));
    blank = false;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// The office suite's text of each file (one conversion for all).
std::vector<std::string> OfficeSuiteText(const fs::path& dir, const std::vector<fs::path>& files) {
  std::string command = "soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                        " --headless --convert-to txt:Text --outdir '" + (dir / "office").string() + "'";
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  Output(command + " 2>&1");
  std::vector<std::string> texts;
  for (const fs::path& f : files)
    texts.push_back(qytest::ReadFileBytes(dir / "office" / f.filename().replace_extension(".txt")));
  return texts;
}

// The document converter's text of a file: its web page without the tags
// (its plain text would mark a raised run with "^(...)").
std::string ConverterText(const fs::path& file) {
  std::string html = Output("pandoc --wrap=none -f rtf -t html '" + file.string() + "'");
  html = std::regex_replace(html, std::regex("<br ?/?>|</p>|</li>"), " ");
  html = std::regex_replace(html, std::regex("<[^>]*>"), "");
  for (const auto& [entity, c] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
    html = std::regex_replace(html, std::regex(entity), c);
  return html;
}

std::string Rtf(TCustomVLData& doc) {
  TMemoryStream s;
  EXPECT_TRUE(doc.SaveRTFToStream(s, false, 0, clWindow, nullptr, nullptr));
  return s.Bytes();
}

TEST(RTFRunsReadWholeByOtherReaders, EveryCharacterFormatLeavesTheRestOfItsParagraphInPlace) {
  struct TFormat {
    const char* Name;
    std::function<void(TFontInfo&)> Set;
    const char* Run;    // as typed
    const char* Shown;  // as the entry shows it
  };
  const TFormat formats[] = {
      {"superscript", [](TFontInfo& f) { f.VShift = 50; }, "th", "th"},
      {"subscript", [](TFontInfo& f) { f.VShift = -50; }, "2", "2"},
      {"bold", [](TFontInfo& f) { f.Style.Include(fsBold); }, "bold", "bold"},
      {"italic", [](TFontInfo& f) { f.Style.Include(fsItalic); }, "slanted", "slanted"},
      {"underlined", [](TFontInfo& f) { f.Style.Include(fsUnderline); }, "lined", "lined"},
      {"struck out", [](TFontInfo& f) { f.Style.Include(fsStrikeOut); }, "struck", "struck"},
      {"bold italic superscript", [](TFontInfo& f) { f.Style.Include(fsBold), f.Style.Include(fsItalic), f.VShift = 30; },
       "st", "st"},
      {"wide letters", [](TFontInfo& f) { f.CharScale = 150; }, "wide", "wide"},
      {"spaced letters", [](TFontInfo& f) { f.CharSpacing = 3; }, "spaced", "spaced"},
      {"capitals", [](TFontInfo& f) { f.StyleEx.Include(vlfsAllCaps); }, "caps", "caps"},
      {"right to left", [](TFontInfo& f) { f.BiDiMode = vlbdRightToLeft; }, "rtl", "rtl"},
      {"left to right", [](TFontInfo& f) { f.BiDiMode = vlbdLeftToRight; }, "ltr", "ltr"},
      {"another language", [](TFontInfo& f) { f.Charset = EASTEUROPE_CHARSET; }, "lang", "lang"},
      {"highlighted", [](TFontInfo& f) { f.BackColor = 0x00FFFF; }, "marked", "marked"},
      {"coloured", [](TFontInfo& f) { f.Color = 0x0000FF; }, "red", "red"},
      {"other font", [](TFontInfo& f) { f.FontName = "Liberation Serif"; }, "serif", "serif"},
      {"symbol font", [](TFontInfo& f) { f.FontName = "Symbol"; }, "abg", "\xCE\xB1\xCE\xB2\xCE\xB3"},
      {"large", [](TFontInfo& f) { f.Size = 30; }, "big", "big"},
  };
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  std::string expected;
  for (const TFormat& f : formats) {
    TFontInfo* font = style.TextStyles->Add();
    font->Assign(style.TextStyles->Items(0));
    f.Set(*font);
    const Integer styleNo = style.TextStyles->Count() - 1;
    const std::string tag = "p" + std::to_string(&f - formats);
    // The run within a word, then at the end of a line, then of its
    // paragraph: each time the words after it follow.
    doc.AddTextItem(tag + " the 45", 0, 0);
    doc.AddTextItem(f.Run, styleNo, -1);
    doc.AddTextItem(" vertebrae, and a", 0, -1);
    doc.AddTextItem(f.Run, styleNo, -1);
    doc.SetAddParagraphMode(false);
    doc.AddTextItem("line after it", 0, 0);
    doc.SetAddParagraphMode(true);
    doc.AddTextItem(tag + " ends with ", 0, 0);
    doc.AddTextItem(f.Run, styleNo, -1);
    expected += " " + tag + " the 45" + f.Shown + " vertebrae, and a" + f.Shown + " line after it " + tag +
                " ends with " + f.Shown;
  }
  doc.AddTextItem("the last paragraph", 0, 0);
  expected += " the last paragraph";

  qytest::TempDir dir;
  const fs::path formatsFile = dir / "formats.rtf", reproFile = dir / "repro.rtf";
  qytest::WriteFileBytes(formatsFile, Rtf(doc));
  // A file whose raised run the office suite cut its paragraph at, as
  // Insert > File reads it and Save a Copy writes it again.
  rtftest::TImported repro;
  repro.Read(qytest::ReadFileBytes(qytest::SourceDir() /
                                   "tests/richtext/rtf/data/rtf-superscript-subscript-and-a-line-break.rtf"));
  qytest::WriteFileBytes(reproFile, Rtf(repro.Doc));
  const std::string reproExpected =
      "the 45th vertebrae are long, and 22oc is warm. water is h2o and the last words of this line stay. alpha beta "
      "gamma";
  ASSERT_EQ(Normal(rtftest::PlainText(repro.Doc)), reproExpected);

  const std::vector<std::string> office = OfficeSuiteText(dir.path(), {formatsFile, reproFile});
  struct TReader {
    const char* Name;
    std::string Formats, Repro;
  } readers[] = {{"office suite", office[0], office[1]},
                 {"document converter", ConverterText(formatsFile), ConverterText(reproFile)}};
  for (const TReader& r : readers) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(Normal(r.Formats), Normal(expected));
    EXPECT_EQ(Normal(r.Repro), reproExpected);
  }
}

}  // namespace
