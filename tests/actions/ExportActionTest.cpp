/*
 * Tests the Save a Copy export action against what lands on disk. A bench holds one UTF-8 line,
 * and optionally a picture, and hands it to the export action. The tests read copies back through
 * the matching loader, check the HTML picture folder and its src link, check file modes under a
 * fixed umask, and run the pages through the external HTML checker. They also check that a folder
 * that cannot be written gives a message and leaves no files behind.
 */
#include "actions/VLActionsFile.h"
#include "actions/VLVellumActionEditor.h"
#include "platform/gui/Dialogs.h"
#include "richtext/model/VLItem.h"
#include "support/TestSupport.h"

#include "EditorBench.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The text ends in "é" as two UTF-8 bytes, so a format that loses non-ASCII letters fails the
// read-back comparison.
struct TExportBench : TEditorBench {
  explicit TExportBench(bool picture) {
    Fill(Edit, "Caf\xC3\xA9 entry");
    if (picture) {
      auto bmp = std::make_unique<TBitmap>();
      bmp->SetSize(6, 4);
      // The picture is a 6 by 4 bitmap item added after the text; Format runs again so the export
      // sees it laid out.
      auto item = TVLGraphicItemInfo::CreateEx(Edit->VLData(), std::move(bmp), vlvaBaseline);
      item->ParaNo = -1;
      Edit->AddItem("", item.release());
      Edit->Format();
    }
    // The action is owned by the bench's form and bound to its editor, which both Export and
    // Execute then act on.
    Action = new TvlActionExport(Form);
    Action->SetControl(Edit);
  }
  TvlActionExport* Action;
};

// Paths are relative and use forward slashes, so a picture in a subfolder appears as
// "folder/name". They are sorted so the comparison does not depend on the order the directory is
// walked.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

// All four copies share one folder, which lets the final listing catch any temporary file an
// export left there.
TEST(ExportAction, CopiesReadBackInTheirFormats) {
  struct Case {
    TvlFileExportFilter Format;
    const char* Name;
    std::function<bool(TVellumEdit*, const String&)> Load;
  } cases[] = {
      {ffeVLF, "copy.vlf", [](TVellumEdit* e, const String& f) { return e->LoadVLF(f); }},
      {ffeRTF, "copy.rtf", [](TVellumEdit* e, const String& f) { return e->LoadRTF(f); }},
      {ffeTextANSI, "copy.txt", [](TVellumEdit* e, const String& f) { return e->LoadText(f, 0, 0, false); }},
      {ffeTextUnicode, "copy-16.txt",
       [](TVellumEdit* e, const String& f) { return e->LoadTextUnicode(f, 0, 0, false); }},
  };
  qytest::TempDir dir;
  for (const Case& c : cases) {
    TExportBench b(false);
    const String path = (dir / c.Name).string();
    ASSERT_TRUE(b.Action->Export(ActionEditorOf(b.Edit), path, c.Format)) << c.Name;
    TVellumEdit* back = b.Make();
    // The fresh editor is cleared first, so the loaded text is compared alone and not appended to
    // whatever the bench holds.
    back->Clear();
    ASSERT_TRUE(c.Load(back, path)) << c.Name;
    back->Format();
    EXPECT_EQ(TEditorBench::Text(back), "Caf\xC3\xA9 entry") << c.Name;
  }
  // Nothing but the copies: no temporary files stay behind.
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"copy-16.txt", "copy.rtf", "copy.txt", "copy.vlf"}));
}

// Each case has its own folder, so the only subfolder found must be the one this export made.
TEST(ExportAction, HTMLPicturesGoToAFolderThatOnlyPagesWithPicturesKeep) {
  struct Case {
    const char* Name;
    bool Picture;
    bool FileInTheWay;
    TvlFileExportFilter Format;
  } cases[] = {
      {"picture, CSS", true, false, ffeHTMLCSS},
      {"picture, simplified", true, false, ffeHTML},
      {"no picture", false, false, ffeHTMLCSS},
      {"a file named like the folder", true, true, ffeHTML},
  };
  for (const Case& c : cases) {
    qytest::TempDir dir;
    TExportBench b(c.Picture);
    // A plain file takes the name "page.files", so the export has to choose a different folder
    // name that still starts with it.
    if (c.FileInTheWay) std::ofstream((dir / "page.files").string()) << "x";
    ASSERT_TRUE(b.Action->Export(ActionEditorOf(b.Edit), (dir / "page.htm").string(), c.Format)) << c.Name;
    std::ifstream in((dir / "page.htm").string());
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.is_directory()) folders.push_back(e.path().filename().string());
    if (!c.Picture) {
      EXPECT_TRUE(folders.empty()) << c.Name;
      continue;
    }
    ASSERT_EQ(folders.size(), 1u) << c.Name;
    const std::string folder = folders[0];
    // Comparing rfind(prefix, 0) with 0 is a starts-with test.
    EXPECT_EQ(folder.rfind("page.files", 0), 0u) << c.Name;
    EXPECT_EQ(folder == "page.files", !c.FileInTheWay) << c.Name;
    ASSERT_FALSE(fs::is_empty(dir / folder)) << c.Name;
    // Only the first entry is taken, because one picture is expected in the folder.
    const std::string picture = fs::directory_iterator(dir / folder)->path().filename().string();
    EXPECT_EQ(picture.rfind("img", 0), 0u) << c.Name;
    // The page must link the picture relative to itself, through the folder name actually chosen.
    EXPECT_NE(html.find("src=\"" + folder + "/" + picture + "\""), std::string::npos) << c.Name << "\n" << html;
  }
}

// A copy is the owner's alone, as a printed entry is, and so is the folder
// of its pictures: a new page, one over a private page and one over a page
// others could read, under the usual umask.
TEST(ExportAction, ACopyAndItsPicturesAreClosedToOthers) {
  // With umask 022, new files would be 0644 and folders 0755. Expecting 0600 and 0700 shows that
  // the export sets the modes itself, including over an existing 0644 page.
  const mode_t umaskWas = ::umask(022);
  // Zero stands for no page existing before the export; the other values are modes given to an old
  // page first.
  for (const mode_t existing : {mode_t(0), mode_t(0600), mode_t(0644)}) {
    SCOPED_TRACE(existing ? "over a page of mode " + std::to_string(existing) : std::string("a new page"));
    qytest::TempDir dir;
    const fs::path page = dir / "page.htm";
    if (existing) {
      qytest::WriteFileBytes(page, "old");
      ::chmod(page.c_str(), existing);
    }
    TExportBench b(true);
    ASSERT_TRUE(b.Action->Export(ActionEditorOf(b.Edit), page.string(), ffeHTMLCSS));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "page.files").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ::umask(umaskWas);
}

TEST(ExportAction, TheExportedPagePassesTheNuChecker) {
  const char* src = std::getenv("QY_SOURCE_DIR");
  // The checker is found under QY_SOURCE_DIR when that variable is set, otherwise under the test's
  // source folder.
  const fs::path jar = fs::path(src ? src : qytest::SourceDir().string()) / "tools/node_modules/vnu-jar/build/dist/vnu.jar";
  ASSERT_TRUE(fs::exists(jar)) << jar;
  qytest::TempDir dir;
  // Both pages go into one folder so that a single checker run covers them.
  for (TvlFileExportFilter f : {ffeHTMLCSS, ffeHTML}) {
    TExportBench b(true);
    // Raised text is SUP in both pages (a reader without style sheets
    // would not see it raised).
    const Integer raised = b.AddText([](TFontInfo& font) { font.VShift = 33, font.Standard = false; });
    b.Edit->AddTextItem("2", raised, -1);
    b.Edit->Format();
    const String name = f == ffeHTML ? "simple.htm" : "css.htm";
    ASSERT_TRUE(b.Action->Export(ActionEditorOf(b.Edit), (dir / name).string(), f));
    EXPECT_NE(qytest::ReadFileBytes(dir / name).find(">2</SUP>"), std::string::npos) << qytest::ReadFileBytes(dir / name);
  }
  // Stderr is merged into the pipe, so any checker message lands in out. The test needs both an
  // exit status of 0 and no output.
  const std::string command = "java -Xss4m -jar '" + jar.string() + "' --errors-only --skip-non-html '" +
                              dir.str() + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(out, "");
}

// The message says what failed and why, as the system answers for the
// folder: Save a Copy into ~/ex/simple where ex is not there said "Error
// saving file. Possible reasons: out of disk space; …".
TEST(ExportAction, AFolderThatCannotBeWrittenSaysSoAndLeavesNothing) {
  qytest::TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  qytest::WriteFileBytes(dir / "notes.txt", "caf\u00e9");
  struct Case {
    const char* Name;
    fs::path Target;
    int FilterIndex;
    std::string Said;
  } cases[] = {
      {"a missing folder", dir / "ex" / "simple.htm", 5,
       "the folder " + (dir / "ex").string() + " does not exist (No such file or directory)"},
      {"a missing folder, by the document converter", dir / "\u0141\u00f3d\u017a" / "simple.docx", 7,
       "the folder " + (dir / "\u0141\u00f3d\u017a").string() + " does not exist (No such file or directory)"},
      {"a file taken for a folder", dir / "notes.txt" / "simple.htm", 5,
       "a part of the folder " + (dir / "notes.txt").string() + " is a file, not a folder (Not a directory)"},
      {"a folder without write permission", locked / "page.htm", 5,
       "there is no permission to write in the folder " + locked.string() + " (Permission denied)"},
  };
  // The owner may list and enter the folder but not create files in it; this is set after the
  // cases are built.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Root too obeys the folder's permissions.
  qytest::TPermissionsBindRoot bound;
  ASSERT_TRUE(bound.Bound());
  for (const Case& c : cases) {
    TExportBench b(true);
    TInteractionScript script;
    // The scripted dialog answers with the case's target and filter index. The IDOK answer then
    // dismisses the error message, so two interactions are shown: the dialog and the message.
    script.Do([&](TInteraction& r) {
      r.FileName = c.Target.string();
      r.FilterIndex = c.FilterIndex;
      return mrOk;
    });
    script.Answer(IDOK);
    ASSERT_TRUE(b.Action->Execute()) << c.Name;
    EXPECT_EQ(script.Unexpected, 0) << c.Name;
    ASSERT_EQ(script.Shown.size(), 2u) << c.Name;
    EXPECT_EQ(script.Shown[1].Text, "The file " + c.Target.string() + " could not be written: " + c.Said + ".")
        << c.Name;
    // A failed export leaves the action's file name empty.
    EXPECT_EQ(b.Action->FileName, "") << c.Name;
  }
  // Write permission is restored so the listing, and the temporary folder's removal, can get into
  // it.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"locked", "notes.txt"}));
}

}  // namespace
