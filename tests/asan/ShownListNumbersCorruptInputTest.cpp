// The office suite's RTF and Word document, whose list numbers are set
// right before the program reads them, come from a converter reading a
// foreign file: cut short at every length and with flipped bytes, the
// numbering ends with an answer and never reads outside what it holds.
#include "richtext/rtf/VLShownListNumbers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const std::string kRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext \\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}}\\listid1}}"
    "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid1\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}\\ls2}}"
    "\\pard{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls1 a\\par\\pard{\\listtext 1.c)\\tab}\\ilvl1\\ls1 b\\par"
    "\\pard between\\par\\pard{\\listtext\\pard\\plain  7.\\tab}\\ilvl0\\ls2 c\\par"
    "\\trowd\\cellx2000\\pard\\intbl{\\listtext 1.\\tab}\\ilvl0\\ls1 d\\cell\\row{\\bin4 }}{}\\par}";

const std::string kNumbering =
    "<w:numbering><w:num w:numId=\"4\"><w:abstractNumId w:val=\"4\"/></w:num>"
    "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"4\"/><w:lvlOverride w:ilvl=\"0\"/><w:lvlOverride w:ilvl=\"1\">"
    "<w:startOverride w:val=\"7\"/></w:lvlOverride></w:num></w:numbering>";
const std::string kDocument =
    "<w:body><w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"5\"/></w:numPr></w:pPr></w:p>"
    "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:p>"
    "<w:p><w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:p></w:body>";

TEST(ShownListNumbersCorruptInput, CutAndFlipped) {
  std::string whole = kRtf;
  EXPECT_TRUE(VLRestartListsAsShown(whole));
  std::string document = kDocument;
  EXPECT_TRUE(VLNumberOnAfterStartOverrides(document, kNumbering));
  for (size_t cut = 0; cut <= kRtf.size(); ++cut) {
    std::string rtf = kRtf.substr(0, cut);
    VLRestartListsAsShown(rtf);
  }
  for (size_t cut = 0; cut <= kDocument.size(); ++cut) {
    std::string xml = kDocument.substr(0, cut);
    VLNumberOnAfterStartOverrides(xml, kNumbering);
    xml = kDocument;
    VLNumberOnAfterStartOverrides(xml, kNumbering.substr(0, cut));
  }
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    std::string rtf = kRtf, xml = kDocument, numbering = kNumbering;
    for (int flips = 0; flips < 4; ++flips) {
      rtf[random() % rtf.size()] = static_cast<char>(random() % 256);
      xml[random() % xml.size()] = static_cast<char>(random() % 256);
      numbering[random() % numbering.size()] = static_cast<char>(random() % 256);
    }
    VLRestartListsAsShown(rtf);
    VLNumberOnAfterStartOverrides(xml, numbering);
  }
}

}  // namespace
