#pragma once
// What a converter brought in, set against what the file holds: the words
// of an OpenDocument file's text and those of the RTF a converter made of
// it, so that an import that leaves text out can say how much.
#include "platform/base/Strings.h"

#include <cstddef>
#include <utility>
#include <vector>

class TStream;

// The rows of a document's tables: of all, and of those that stand in no
// other table's cell.
struct TVLRowCounts {
  size_t All = 0;
  size_t Outer = 0;
};

struct TVLFileText {
  std::vector<String> Words;
  TVLRowCounts Rows;
  // A table stands in a cell of another.
  bool NestedTables = false;
  // A list stands deeper than its own list style has levels for (a writer
  // that styles a nested list as a list of its own, from its first level),
  // and the style's level above numbers otherwise than "1.": the office
  // suite numbers it 1., 2., ... all the same.
  bool ListsBeyondTheirLevels = false;
  // Each list of the text outside tables, in order: the list (its place
  // here) whose numbers it goes on from, or -1 where it starts its own (a
  // paragraph between two items parts them into two lists in the file).
  std::vector<int> ListsGoingOn;
  // Of each of those lists, the items of its first level (by their place
  // in it, from 0) that the file numbers from a value of their own
  // (text:start-value), with that value.
  std::vector<std::vector<std::pair<int, int>>> ListStarts;
  // A list item in a nested list or in a table is numbered from a value of
  // its own.
  bool StartsWithinLists = false;
  // The form of the first number the text shows that names the levels
  // above its own ("1.1."); empty where none does.
  String LevelsNamedAbove;
};

// The words of an OpenDocument file's body (its content.xml): paragraphs
// and headings, in tables at any depth; not comments, deleted text kept for
// tracked changes, or the numbers of notes. False when it cannot be read.
bool VLOpenDocumentText(const String& fileName, TVLFileText& text);
// The form of the first list number a Word document, a web page or a book
// (reader: "docx", "html", "epub") shows that names the levels above its
// own ("1.1.", "2.1."): their readers number each level by itself. Empty
// where none does or the file cannot be read.
String VLLevelsNamedAbove(const String& fileName, const String& reader);
// Whether the document converter's reader shortens the file's runs of
// blanks: a Word document's paragraphs hold a run of blanks or start or end
// with a blank (read as one blank or none); an OpenDocument file has a
// blank beside a counted blank element (that blank is dropped).
bool VLBlanksJoinedOnRead(const String& fileName, bool openDocument);
// How often a Word document or an OpenDocument file restarts a level inside
// a list: a second (or deeper) level whose list changes under one item of
// the level above.
size_t VLLevelRestartsInsideLists(const String& fileName, bool openDocument);
// The text of the first paragraph after each such restart.
std::vector<String> VLLevelRestartTexts(const String& fileName, bool openDocument);
// The same of RTF as the program reads it (a level's list changes, or
// starts again, under one item of the level above); the stream's position
// is kept. A reader whose RTF has fewer than its file counted a level on.
size_t VLRTFLevelRestarts(TStream& rtf);
// The words of RTF as the program reads it, table cells at any depth
// included (with rows, the rows of its tables too); the stream's position
// is kept.
std::vector<String> VLRTFWords(TStream& rtf, TVLRowCounts* rows = nullptr);
// Whether RTF as the program reads it counts on a restart of the file: the
// numbered paragraph holding the words of one of texts (each restart's
// first paragraph, VLLevelRestartTexts) shows a number past its level's
// start. Read back, not guessed from the lists' shape: a reader may part
// or join lists in its own ways. The stream's position is kept.
bool VLRTFRestartCountedOn(TStream& rtf, const std::vector<String>& texts);
// How many of words are not among found, each counted as often as it occurs.
size_t VLWordsMissing(const std::vector<String>& words, const std::vector<String>& found);
