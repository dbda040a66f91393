/*
 * Turns RTF list information into list styles and marker items, on one of two paths. Old-style
 * paragraph numbering, a marker of level 1 or more, gets a marker without a list in
 * BeforeNewParagraph; UpdateMarker later gives it a one-level list through FindOrAddPNList, which
 * keeps one list per level in FLevelCache. List-table numbering maps each reader list to a
 * matching unused list style or a new one (ImportListTable, ListMatches, LevelValues), and markers
 * name the mapped list and level, with override restarts tracked in FStarted. UpdateMarker
 * completes the marker last reported through MarkerAdded. Nothing is imported unless ParaStyleMode
 * is vlrsAddIfNeeded and a reader is set.
 */
#include "richtext/rtf/VLRTFListImport.h"

#include "platform/base/CodePages.h"
#include "platform/gui/SymbolEncoding.h"
#include "richtext/rtf/VLRTFImport.h"

#include <algorithm>

namespace {
// Doubles every '%' so that literal marker text is not read as a placeholder once it sits in a
// format string built below: "5%" becomes "5%%".
AnsiString EscapePercent(const AnsiString& s) {
  AnsiString r;
  for (char c : s) {
    if (c == '%') r += '%';
    r += c;
  }
  return r;
}

// Compares font names without regard to case, after converting both to wide strings, so "arial"
// and "ARIAL" match when lists are compared.
bool SameName(const String& a, const String& b) { return WideLowerCase(Utf8ToWide(a)) == WideLowerCase(Utf8ToWide(b)); }

// Turns the reader's automatic colour into the window text colour. Both the levels written and the
// levels compared go through it, so stored and compared colours agree.
TColor MarkerColor(TColor c) { return c == rtf_clAuto ? clWindowText : c; }
}  // namespace

// Maps the reader's number type codes to list types. Codes 6 and 7 both give a bullet, and any
// code not listed, including 0 and 1, gives decimal numbering.
TVLListType RTFNumberTypeToListType(Integer type) {
  switch (type) {
    case 2: return vllstLowerAlpha;
    case 3: return vllstUpperAlpha;
    case 4: return vllstLowerRoman;
    case 5: return vllstUpperRoman;
    case 6:
    case 7: return vllstBullet;
    default: return vllstDecimal;
  }
}

// Builds both format forms from the level text. FormatString writes the placeholder of number 0 as
// "%s" and uses "%n:s" for the others, while Alternative always uses "%n:s". Level text
// "\x02\x00." (length byte 2, then placeholder 0 and a dot) yields "%s." and "%0:s.".
TVLRTFLevelFormat RTFLevelFormat(const TVLRTFListLevel97& level, const AnsiString& fontName) {
  TVLRTFLevelFormat f;
  f.ListType = RTFNumberTypeToListType(level.Type);
  // The first byte of the level text is its length, so only what follows it is read.
  const AnsiString text = level.LevelText.empty() ? AnsiString() : level.LevelText.substr(1);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 10 stand for the number of that level; any other byte is literal text and is
    // escaped.
    if (b < 10) {
      // A level without a number shows only its text around the numbers.
      if (level.Type == 7) continue;
      // Placeholders beyond the nine levels a list can have stay out.
      f.FormatString += b == 0 ? AnsiString("%s") : "%" + std::to_string(b) + ":s";
      f.Alternative += "%" + std::to_string(b) + ":s";
    } else {
      f.FormatString += EscapePercent(AnsiString(1, c));
      f.Alternative += EscapePercent(AnsiString(1, c));
    }
  }
  // A bullet level whose text came in as Unicode becomes a Unicode bullet, holding the wide text
  // after its length unit.
  if (f.ListType == vllstBullet && level.LevelTextW.size() > 1) {
    f.ListType = vllstUnicodeBullet;
    f.BulletW = level.LevelTextW.substr(1);
    AnsiString lower = fontName;
    // The name is lowercased once, so that it compares with the lowercase names below.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (f.BulletW.size() == 1) {
      const char16_t u = f.BulletW[0];
      // A symbol font's private-use bullet that has a Unicode equivalent is
      // that character: the fonts here may not draw the private one.
      if (SymbolFontCharToUnicode(lower.c_str(), u)) {
        f.BulletW = SymbolFontTextShown(lower.c_str(), f.BulletW);
        // The character shown keeps the Unicode bullet type.
        return f;
      }
      // A private-use code in the Symbol or Wingdings range that has no Unicode equivalent falls
      // back to an 8-bit bullet of the code's low byte in that font: U+F0B7 gives byte 0xB7.
      if ((lower == "symbol" && u >= 0xF0A1 && u <= 0xF0FE) || (lower == "wingdings" && u >= 0xF021 && u <= 0xF0FF)) {
        f.FormatString = AnsiString(1, static_cast<char>(u - 0xF000));
        f.Alternative = f.FormatString;
        f.ListType = vllstBullet;
      }
    }
  }
  return f;
}

// Sets up eleven slots, one per old-style level 1..11, each holding the list style found for that
// level or -1. The slots are filled only when the cache is empty, so after Clear the next use
// starts with every level unknown.
void TVLRTFListImport::FillLevelCache() {
  if (FLevelCache.Count() == 0) FLevelCache.Fill(-1, 11);
}

// Remembers the marker's item index and the data it was added to, so that UpdateMarker can
// complete it later.
void TVLRTFListImport::MarkerAdded(Integer index) {
  FLastMarker = index;
  FLastMarkerData = P.CurrentData;
}

// Inserts an empty marker item for the paragraph about to start and reports whether it did.
// Old-style numbering gets a marker without a list, which UpdateMarker fills in later. Otherwise
// the paragraph's list override selects a list of the imported list table, and the marker gets its
// list, level, start and restart at once.
bool TVLRTFListImport::BeforeNewParagraph(Integer paraNo) {
  if (P.ParaStyleMode != vlrsAddIfNeeded || !P.Reader) return false;
  const TVLRTFParaProperties& para = P.Reader->RTFState.ParaProps;
  // An unnumbered paragraph ends an old-style run. Clearing the cache makes the next numbered
  // paragraph look up its list again and restart its count.
  if (!para.HasMarker()) FLevelCache.Clear();
  if (para.HasMarker() && para.Marker->Level > 0) {
    FillLevelCache();
    // Levels above 11 are taken as 11.
    const Integer level = std::clamp(para.Marker->Level, 1, 11);
    auto marker = std::make_unique<TVLMarkerItemInfo>(P.CurrentData);
    marker->StyleNo = vlsListMarker;
    // List and level stay -1 until UpdateMarker looks up the list with FindOrAddPNList, once the
    // marker's font and size are known.
    marker->ListNo = -1;
    marker->Level = -1;
    marker->StartFrom = para.Marker->Start;
    // The count restarts when this level has no list cached yet, that is, at the first marker of
    // the level since the cache was last cleared.
    marker->Reset = FLevelCache.Get(level - 1) < 0;
    marker->ParaNo = paraNo;
    marker->BeforeLoading(2);
    // Tells UpdateMarker which of its two paths completes this marker.
    FOldStyle = true;
    AnsiString text;
    P.AddItem(text, std::move(marker), rtf_ts_NewPara);
    return true;
  }
  // List-table numbering: an override index outside the override table gives no marker.
  const Integer ovr = para.ListOverrideIndex;
  if (ovr < 0 || ovr >= static_cast<Integer>(P.Reader->ListOverrideTable.size())) return false;
  const TVLRTFListOverride97& o = *P.Reader->ListOverrideTable[static_cast<size_t>(ovr)];
  // An override naming no list leaves the paragraph unnumbered.
  if (o.ListIndex < 0 || o.ListIndex >= static_cast<Integer>(P.Reader->ListTable.size())) return false;
  // A list table read again later in the document is mapped again.
  if (!FListMap || FMappedTable != P.Reader->ListTableReads()) ImportListTable();
  // FListMap holds, for each list-table position, the list style that ImportListTable matched or
  // appended for it.
  const Integer listNo = FListMap->Get(o.ListIndex);
  const TVLListInfo* list = P.Style->ListStyles->Items(listNo);
  const Integer levels = list && list->Levels ? list->Levels->Count() : 0;
  if (levels == 0) return false;
  // The paragraph's level is kept within the style's levels: level 12 of a nine-level list becomes
  // level 8, and a negative level becomes level 0.
  const Integer level = std::clamp(para.ListLevel, 0, levels - 1);
  Integer start = 1;
  bool reset = false;
  // When the override has no entry for this level, numbering starts from 1 and continues without a
  // reset.
  if (level < static_cast<Integer>(o.Levels.size())) {
    start = o.Levels[static_cast<size_t>(level)]->Start;
    // An override restarts its level at its first paragraph there; the
    // next ones under it count on.
    reset = o.Levels[static_cast<size_t>(level)]->StartAtGiven && FStarted.insert({ovr, level}).second;
  }
  auto marker = std::make_unique<TVLMarkerItemInfo>(P.CurrentData);
  marker->StyleNo = vlsListMarker;
  marker->ListNo = listNo;
  marker->Level = level;
  marker->StartFrom = start;
  marker->Reset = reset;
  marker->ParaNo = paraNo;
  marker->BeforeLoading(2);
  // Marks this as a list-table marker for UpdateMarker.
  FOldStyle = false;
  AnsiString text;
  P.AddItem(text, std::move(marker), rtf_ts_NewPara);
  return true;
}

// Completes the marker last reported by MarkerAdded, once, from the reader's current paragraph and
// character properties. FLastMarker is cleared before the remaining checks, so later calls do
// nothing until another marker is added.
void TVLRTFListImport::UpdateMarker() {
  if (P.ParaStyleMode != vlrsAddIfNeeded || FLastMarker < 0 || !FLastMarkerData || !P.Reader) return;
  TCustomVLData* doc = FLastMarkerData;
  const Integer index = FLastMarker;
  FLastMarker = -1;
  // The item index may no longer lie within the data; then nothing is done.
  if (index >= doc->GetItemCount()) return;
  auto* marker = dynamic_cast<TVLMarkerItemInfo*>(doc->GetItem(index));
  if (!marker) return;
  TVLRTFReader& reader = *P.Reader;
  // List-table marker: a level with no size of its own in the list table takes the character size
  // current at its first marker.
  if (!FOldStyle) {
    const TVLRTFParaProperties& para = reader.RTFState.ParaProps;
    if (para.ListOverrideIndex < 0 || para.ListOverrideIndex >= static_cast<Integer>(reader.ListOverrideTable.size()))
      return;
    const Integer listIndex = reader.ListOverrideTable[static_cast<size_t>(para.ListOverrideIndex)]->ListIndex;
    if (listIndex < 0 || listIndex >= static_cast<Integer>(reader.ListTable.size())) return;
    TVLRTFList97& list = *reader.ListTable[static_cast<size_t>(listIndex)];
    if (para.ListLevel < 0 || para.ListLevel >= static_cast<Integer>(list.Levels.size())) return;
    TVLRTFListLevel97& level = *list.Levels[static_cast<size_t>(para.ListLevel)];
    if (level.SizeGiven) return;
    const Integer size = reader.RTFState.CharProps.Size;
    // Only list styles appended by this import, from FFirstImportedList on, are resized. Lists
    // that were already in the document and were matched keep their font.
    if (marker->ListNo >= FFirstImportedList && marker->ListNo < P.Style->ListStyles->Count()) {
      TVLListInfo* style = P.Style->ListStyles->Items(marker->ListNo);
      if (marker->Level >= 0 && marker->Level < style->Levels->Count())
        style->Levels->Items(marker->Level)->GetFont()->SetSize(size);
    }
    // Recording the size in the reader's level, together with SizeGiven, keeps later markers of
    // that level from changing it again.
    level.Size = size;
    level.SizeGiven = true;
    return;
  }
  const TVLRTFParaProperties& para = reader.RTFState.ParaProps;
  if (!para.Marker) return;
  // Old-style marker: DoUpdateMarker has by now given the marker its font, size and colour, so the
  // matching list can be found or appended.
  const Integer listNo = FindOrAddPNList(*para.Marker);
  marker->ListNo = listNo;
  if (listNo >= 0) {
    marker->Level = 0;
    // The marker now has a list, so the numbering of this marker and of every marker after it is
    // computed again.
    doc->RecalcMarkersFrom(index, true);
  }
}

// Returns the one-level list style whose first level looks like this old-style marker, appending
// one when none does. It returns -1 when lists are not imported, when the level is 0 or less, or
// when the marker's font index names no font. Levels 1..10 remember their list in FLevelCache;
// level 11 is looked up on every call.
Integer TVLRTFListImport::FindOrAddPNList(const TVLRTFMarkerProperties& m) {
  TVLRTFReader& reader = *P.Reader;
  if (P.ParaStyleMode != vlrsAddIfNeeded || m.Level <= 0) return -1;
  const TVLRTFFont* font = reader.GetFont(m.FontIndex);
  if (!font) return -1;
  FillLevelCache();
  const Integer level = std::clamp(m.Level, 1, 11);
  if (level < 11 && FLevelCache.Get(level - 1) >= 0) return FLevelCache.Get(level - 1);
  const TVLRTFParaProperties& para = reader.RTFState.ParaProps;
  const Integer li = P.Twips(para.LeftIndent), fi = P.Twips(para.FirstIndent);
  const Integer ind = P.Twips(m.Indent), sp = P.Twips(m.Space);
  // Level 11 is always left-aligned; other alignments are clamped to 0..2.
  const TVLMarkerAlignment align = level == 11 ? vlmaLeft : static_cast<TVLMarkerAlignment>(std::clamp<Integer>(m.Alignment, 0, 2));
  // Works out the text indent after the marker from converted values. With a hanging marker, space
  // 20, first indent -20 and indent 40 give max(20, 20) = 20. Without one, the same values give
  // max(0, max(40, 20) - 20) = 20.
  const Integer firstIndent = m.Hanging ? std::max(sp, fi + ind) : std::max(0, std::max(ind, sp) + fi);
  // Level 11, and level 10 of type 0, are bullets. A bullet's format is its text-before, unescaped
  // and without a number.
  const bool bullet = level == 11 || (level == 10 && m.Type == 0);
  const TVLListType type = bullet ? vllstBullet : RTFNumberTypeToListType(m.Type);
  const AnsiString before = EscapePercent(m.TextBefore), after = EscapePercent(m.TextAfter);
  // A number is framed by the escaped texts: "(" and ")" give "(%s)", and the alternative form
  // "(%0:s)".
  const AnsiString format = bullet ? m.TextBefore : before + "%s" + after;
  const AnsiString alternative = bullet ? m.TextBefore : before + "%0:s" + after;
  const String fontName = m.FontIndex < 0 ? String("Symbol") : AnsiToUtf8(font->Name, reader.FontCodePage(*font));
  const TFontStyles styles = RTFFontStyles(m.Style);
  const TColor color = MarkerColor(m.Color);
  // Places the marker. A right-aligned marker sits at first plus left. A centred one sits halfway
  // between li + fi and first + left: li 100, fi -20, first 20 and left 100 give (80 + 120) / 2 =
  // 100. A left-aligned one sits at li + fi.
  auto markerIndent = [&](Integer left, Integer first) {
    switch (align) {
      case vlmaRight: return first + left;
      case vlmaCenter: return (li + fi + first + left) / 2;
      default: return li + fi;
    }
  };
  TVLListInfos& lists = *P.Style->ListStyles;
  // Every list style is a candidate, not only imported ones. Only its first level is compared, and
  // either format form counts as a match.
  for (Integer i = 0; i < lists.Count(); ++i) {
    const TVLListInfo& l = *lists.Items(i);
    if (!l.Levels || l.Levels->Count() == 0) continue;
    TVLListLevel& lv = *l.Levels->Items(0);
    if (lv.ListType == type && lv.MarkerAlignment == align && lv.LeftIndent == li && lv.FirstIndent == firstIndent &&
        lv.MarkerIndent == markerIndent(lv.LeftIndent, lv.FirstIndent) && lv.GetFont()->GetSize() == m.Size &&
        lv.GetFont()->GetStyle() == styles && lv.GetFont()->GetColor() == color &&
        SameName(lv.GetFont()->GetName(), fontName) && (lv.FormatString == format || lv.FormatString == alternative)) {
      FLevelCache.Put(level - 1, i);
      return i;
    }
  }
  // The new list has one level and is not standard. Its index is cached for the level in the same
  // way as a found one.
  TVLListInfo& l = *lists.Add();
  l.Standard = false;
  TVLListLevel& lv = *l.Levels->Add();
  lv.ListType = type;
  lv.LeftIndent = li;
  lv.FirstIndent = firstIndent;
  lv.MarkerAlignment = align;
  lv.MarkerIndent = markerIndent(li, firstIndent);
  lv.GetFont()->SetSize(m.Size);
  lv.GetFont()->SetStyle(styles);
  lv.GetFont()->SetColor(color);
  lv.GetFont()->SetName(fontName);
  lv.FormatString = format;
  FLevelCache.Put(level - 1, lists.Count() - 1);
  return lists.Count() - 1;
}

namespace {
struct TLevelValues {
  TVLRTFLevelFormat Format;
  Integer Left, Marker, First;
  String FontName;
  Byte Charset;
};

// Derives the font, marker format and converted indents for one list-table level. ImportListTable
// writes these values and ListMatches compares against them, so the two always agree.
TLevelValues LevelValues(TVLRTFReaderProperties& p, const TVLRTFListLevel97& level) {
  TLevelValues v;
  // An office suite may name a font missing from its table for a level and
  // give the real one (a symbol font) as the associated font.
  const Integer fontIndex =
      level.FontUndeclared && level.AssociatedFontIndex >= 0 ? level.AssociatedFontIndex : level.FontIndex;
  const TVLRTFFont* font = fontIndex < 0 ? nullptr : p.Reader->GetFont(fontIndex);
  // A level without a font of its own: a bullet's code is the Symbol
  // font's; numbers and letters are text of the document's font (an office
  // suite's copy of a converted document lists the Symbol font for its
  // bullets, not for these).
  const bool counted = RTFNumberTypeToListType(level.Type) != vllstBullet;
  // When the level names no usable font, a counted level takes the document's default font, unless
  // that font is a symbol-code font.
  if (!font && counted) {
    const TVLRTFFont* def = p.Reader->GetFont(p.Reader->RTFState.DefFontIndex);
    if (def && SymbolCodeFontOf(def->Name.c_str()) == TSymbolCodeFont::None) font = def;
  }
  // Still without a font, counted levels use Arial and bullets use Symbol, each with a charset
  // chosen to go with that name.
  const AnsiString name8 = font ? font->Name : counted ? AnsiString("Arial") : AnsiString("Symbol");
  v.Format = RTFLevelFormat(level, name8);
  // The name is converted with the font's code page, or with the document's when there is no font.
  v.FontName = AnsiToUtf8(name8, font ? p.Reader->FontCodePage(*font) : p.Reader->CodePage());
  v.Charset = font ? font->Charset : counted ? 0 : 2;
  v.Left = p.Twips(level.LeftIndent);
  // The marker sits at the left indent plus the first-line indent, which is negative for a hanging
  // marker.
  v.Marker = v.Left + p.Twips(level.FirstIndent);
  // The text starts at the level's tab; without one, a tab after the number
  // (\levelfollow0, the default) reaches the hanging indent, as word
  // processors do, instead of leaving the text against the number.
  if (level.Tab == 0 && level.Follow == 0 && v.Left > v.Marker) v.First = 0;
  else v.First = p.Twips(level.Tab) - v.Left;
  return v;
}
}  // namespace

// A list style matches a list-table entry when it has at least as many levels as the entry and
// each of the entry's levels agrees with LevelValues. The comparison covers type, start,
// alignment, indents, restart and legal options, font style, colour, size, name and marker text.
// Levels beyond the entry's are not checked.
bool TVLRTFListImport::ListMatches(const TVLListInfo& list, const TVLRTFList97& source) {
  if (!list.Levels || list.Levels->Count() < static_cast<Integer>(source.Levels.size())) return false;
  for (size_t l = 0; l < source.Levels.size(); ++l) {
    const TVLRTFListLevel97& s = *source.Levels[l];
    TVLListLevel& d = *list.Levels->Items(static_cast<Integer>(l));
    const TLevelValues v = LevelValues(P, s);
    // vlloLevelReset must be present exactly when the level restarts, which is why it is compared
    // with NoRestart using ==.
    if (d.ListType != v.Format.ListType || d.StartFrom != s.Start ||
        d.MarkerAlignment != static_cast<TVLMarkerAlignment>(std::clamp<Integer>(s.Alignment, 0, 2)) ||
        d.LeftIndent != v.Left || d.MarkerIndent != v.Marker || d.FirstIndent != v.First ||
        d.Options.Contains(vlloLevelReset) == s.NoRestart || d.Options.Contains(vlloLegalStyleNumbering) != s.Legal ||
        d.GetFont()->GetStyle() != RTFFontStyles(s.Style) || d.GetFont()->GetColor() != MarkerColor(s.Color) ||
        d.GetFont()->GetSize() != s.Size || !SameName(d.GetFont()->GetName(), v.FontName))
      return false;
    // Unicode bullets compare their wide text; all other levels accept either format form.
    if (d.ListType == vllstUnicodeBullet) {
      if (d.FormatStringW != v.Format.BulletW) return false;
    } else if (d.FormatString != v.Format.FormatString && d.FormatString != v.Format.Alternative) {
      return false;
    }
  }
  return true;
}

namespace {
// Compares two list-table levels field by field. Start is left out, so a copy that differs only in
// its starting numbers still counts as the same level.
bool SameLevel(const TVLRTFListLevel97& a, const TVLRTFListLevel97& b) {
  return a.Type == b.Type && a.FontIndex == b.FontIndex && a.Indent == b.Indent && a.Space == b.Space &&
         a.Style == b.Style && a.Color == b.Color && a.Alignment == b.Alignment && a.Size == b.Size &&
         a.Old == b.Old && a.Legal == b.Legal && a.NoRestart == b.NoRestart && a.LevelText == b.LevelText &&
         a.LevelNumbers == b.LevelNumbers && a.LevelTextW == b.LevelTextW && a.Follow == b.Follow &&
         a.LeftIndent == b.LeftIndent && a.FirstIndent == b.FirstIndent && a.Tab == b.Tab;
}

// The list of the table that list j restarts, -1 for none: our copies for
// readers that drop an override's start write a restart as a list of its
// own of the restarted list's template and levels (but their starts), named
// only by overrides that restart a level. It reads as that list restarted,
// as the override alone does.
Integer RestartedList(const TVLRTFReader& reader, size_t j) {
  const TVLRTFList97& copy = *reader.ListTable[j];
  // A list without a template id is never taken as a copy.
  if (!copy.TemplateGiven) return -1;
  bool named = false;
  // Every override that names list j must restart at least one level. One that does not makes j a
  // list of its own, and so does a list that no override names.
  for (const auto& o : reader.ListOverrideTable) {
    if (o->ListIndex != static_cast<Integer>(j)) continue;
    if (std::none_of(o->Levels.begin(), o->Levels.end(), [](const auto& l) { return l->StartAtGiven; })) return -1;
    named = true;
  }
  if (!named) return -1;
  // Only earlier lists are searched, so the restarted list already has its entry in FListMap when
  // ImportListTable maps j.
  for (size_t i = 0; i < j; ++i) {
    const TVLRTFList97& list = *reader.ListTable[i];
    if (!list.TemplateGiven || list.TemplateId != copy.TemplateId || list.Levels.size() != copy.Levels.size())
      continue;
    bool same = true;
    for (size_t k = 0; k < list.Levels.size() && same; ++k) same = SameLevel(*list.Levels[k], *copy.Levels[k]);
    if (same) return static_cast<Integer>(i);
  }
  return -1;
}
}  // namespace

// Maps each list of the reader's current list table to a list style, rebuilding FListMap and
// recording which read of the table it belongs to. A copy found by RestartedList shares its
// original's style. Other lists reuse the first pre-existing style that matches and is still
// unused, or else get a newly appended style.
void TVLRTFListImport::ImportListTable() {
  TVLListInfos& lists = *P.Style->ListStyles;
  const Integer existing = lists.Count();
  // The boundary between the document's own lists and appended ones is fixed at the first mapping.
  // A later remap keeps it, so UpdateMarker can still resize lists appended earlier.
  if (!FListMap) FFirstImportedList = existing;
  FListMap = std::make_unique<TVLIntegerList>();
  FMappedTable = P.Reader->ListTableReads();
  // Restart records belong to the previous mapping, so they start over.
  FStarted.clear();
  // Each pre-existing list style serves at most one table list. Lists appended here are never
  // candidates, because the search stops at the old count.
  std::vector<bool> used(static_cast<size_t>(existing), false);
  for (size_t j = 0; j < P.Reader->ListTable.size(); ++j) {
    const auto& source = P.Reader->ListTable[j];
    const Integer restarted = RestartedList(*P.Reader, j);
    if (restarted >= 0) {
      FListMap->Add(FListMap->Get(restarted));
      continue;
    }
    Integer found = -1;
    for (Integer k = 0; k < existing && found < 0; ++k)
      if (!used[static_cast<size_t>(k)] && ListMatches(*lists.Items(k), *source)) found = k;
    if (found < 0) {
      TVLListInfo& l = *lists.Add();
      l.Standard = false;
      for (const auto& level : source->Levels) {
        const TLevelValues v = LevelValues(P, *level);
        TVLListLevel& d = *l.Levels->Add();
        d.ListType = v.Format.ListType;
        d.FormatString = v.Format.FormatString;
        d.FormatStringW = v.Format.ListType == vllstUnicodeBullet ? v.Format.BulletW : WideString();
        d.MarkerAlignment = static_cast<TVLMarkerAlignment>(std::clamp<Integer>(level->Alignment, 0, 2));
        d.GetFont()->SetName(v.FontName);
        d.GetFont()->SetCharset(v.Charset);
        d.GetFont()->SetStyle(RTFFontStyles(level->Style));
        d.GetFont()->SetColor(MarkerColor(level->Color));
        d.GetFont()->SetSize(level->Size);
        d.LeftIndent = v.Left;
        d.MarkerIndent = v.Marker;
        d.FirstIndent = v.First;
        d.StartFrom = level->Start;
        // A level keeps the list style's default reset option unless it says not to restart.
        if (level->NoRestart) d.Options.Exclude(vlloLevelReset);
        if (level->Legal) d.Options.Include(vlloLegalStyleNumbering);
      }
      // A list without levels still numbers its paragraphs.
      if (source->Levels.empty()) l.Levels->Add()->ListType = vllstBullet;
      found = lists.Count() - 1;
      used.push_back(true);
    } else {
      used[static_cast<size_t>(found)] = true;
    }
    FListMap->Add(found);
  }
}
