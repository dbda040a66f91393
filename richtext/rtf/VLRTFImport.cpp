/*
 * Imports RTF into a document by turning a TVLRTFReader's events into items. Run stores the target
 * and insert position, has Setup reset the per-run state and attach the callbacks, and then lets
 * the reader parse a file or stream. A guard calls Finish on every exit. Plain and Unicode text
 * pass through NewText and CreateTextItem, and pictures through ReaderNewPicture; both end in
 * AddItem, the single point where items are placed. Main text is inserted at InsertIndex, while
 * header, footer and discarded text is appended to CurrentData, which ReaderHeaderFooter switches;
 * the list and table helpers are created per run and are told of each marker and item.
 */
#include "richtext/rtf/VLRTFImport.h"

#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"
#include "platform/gui/SymbolEncoding.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLUni.h"
#include "richtext/rtf/VLRTFListImport.h"
#include "richtext/rtf/VLRTFTableImport.h"
#include "richtext/table/VLTable.h"

#include <algorithm>

namespace {
// Bytes of a Wingdings run as the characters the font shows, where known
// (the other bytes as the code page has them); false when the font is not
// Wingdings or no byte is known. The Symbol font's bytes stay codes: text
// in that font is drawn and copied through its own table.
bool WingdingsBytesToWide(const AnsiString& fontName, const AnsiString& text, Cardinal cp, WideString& out) {
  // Any font other than Wingdings returns false without touching out.
  if (SymbolCodeFontOf(fontName.c_str()) != TSymbolCodeFont::Wingdings) return false;
  bool any = false;
  // any becomes true at the first byte with a known mapping; the short-circuit then skips the
  // lookups for the remaining bytes.
  for (char c : text) any = any || WingdingsCodeToUnicode(static_cast<unsigned char>(c));
  if (any) out = VLSymbolFontText(text, false, fontName, cp);
  return any;
}

// The last marker of data up to item from, inner documents included, that
// is an entry of list (0 when none). Markers of table cells that count in a
// list of their cell's own are passed over.
TCustomVLItemInfo* LastListedMarker(TCustomVLData& data, Integer from, const TVLMarkerList& list, int depth = 0) {
  // The start is clamped to the last item, and a from of -1 or an empty document skips the loop
  // and returns null.
  for (Integer i = std::min(from, data.GetItemCount() - 1); i >= 0; --i) {
    TCustomVLItemInfo* item = data.GetItem(i);
    if (item->StyleNo == vlsListMarker) {
      // Markers that belong to another list are passed over, and the search goes on backwards.
      if (list.IndexOf(item) >= 0) return item;
      continue;
    }
    // Inner documents nested 64 or more levels down are not searched; their items are skipped.
    if (depth >= 64) continue;
    TCustomVLItemInfo* found = nullptr;
    std::unique_ptr<TVLStoreSubVLData> state;
    for (TCustomVLData* sub = item->GetSubVLData(state, 0); sub; sub = item->GetSubVLData(state, 4))
      if (TCustomVLItemInfo* m = LastListedMarker(*sub, sub->GetItemCount() - 1, list, depth + 1)) found = m;
    if (found) return found;
  }
  return nullptr;
}

// A marker of the target's own items joins the marker list right after the
// last marker before it that is in the list, so that a table whose cells
// hold list paragraphs does not send it to the front of the list.
void AddMarkerInOrder(TCustomVLData& doc, Integer itemNo) {
  // Items that are not markers are left alone.
  auto* marker = dynamic_cast<TVLMarkerItemInfo*>(doc.GetItem(itemNo));
  if (!marker) return;
  TVLMarkerList* list = doc.GetMarkers(true);
  // With no list, or a marker that is already listed, nothing changes, so calling this again for
  // the same item cannot duplicate it.
  if (!list || list->IndexOf(marker) >= 0) return;
  const TCustomVLItemInfo* prev = LastListedMarker(doc, itemNo - 1, *list);
  // Example: if the list is [A, B, C] and the marker found before is B at index 1, the new marker
  // goes in at 2. With no earlier listed marker it goes to the front.
  const Integer index = prev ? list->IndexOf(prev) + 1 : 0;
  list->Insert(index, marker);
  // Counters are recalculated only from the insertion point onward.
  list->RecalcCounters(index, doc.GetStyle());
}

// Cuts control characters and spaces (bytes up to 32) from both ends, so "  HYPERLINK x\r\n"
// becomes "HYPERLINK x".
AnsiString TrimLeading(const AnsiString& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}
}  // namespace

TVLRTFReaderProperties& VLDefaultRTFReaderProperties() {
  // Built on first use and never freed. Its defaults (mixed Unicode, styles added as needed)
  // differ from the member defaults a new instance gets.
  static TVLRTFReaderProperties* props = [] {
    auto* p = new TVLRTFReaderProperties();
    p->UnicodeMode = vlruMixed;
    p->TextStyleMode = vlrsAddIfNeeded;
    p->ParaStyleMode = vlrsAddIfNeeded;
    return p;
  }();
  return *props;
}

void VLRegisterRTFReader() {
  VLRegisterTableItem();
  // The shared default instance serves as the hook. The factory hands out separate copies, so
  // concurrent runs do not share per-run state.
  VLRegisterRTFReadHook(&VLDefaultRTFReaderProperties());
  VLRegisterRTFReadHookFactory([]() -> std::unique_ptr<TVLRTFReadHook> {
    auto own = std::make_unique<TVLRTFReaderProperties>();
    // The copy takes only the seven fields Assign copies; every other option keeps its member
    // default.
    own->Assign(&VLDefaultRTFReaderProperties());
    return own;
  });
}

TVLRTFReaderProperties::TVLRTFReaderProperties() = default;
TVLRTFReaderProperties::~TVLRTFReaderProperties() = default;

void TVLRTFReaderProperties::Assign(const TPersistent* source) {
  // Only the options and the two style numbers are copied; per-run state and results are not. Any
  // other source type goes to TPersistent.
  if (const auto* s = dynamic_cast<const TVLRTFReaderProperties*>(source)) {
    UnicodeMode = s->UnicodeMode;
    TextStyleMode = s->TextStyleMode;
    ParaStyleMode = s->ParaStyleMode;
    IgnorePictures = s->IgnorePictures;
    UseHypertextStyles = s->UseHypertextStyles;
    FTextStyleNo = s->FTextStyleNo;
    FParaStyleNo = s->FParaStyleNo;
    return;
  }
  TPersistent::Assign(source);
}

void TVLRTFReaderProperties::SetTextStyleNo(Integer value) {
  // Zero is accepted; negative numbers throw before the field changes.
  if (value < 0) throw Exception("Value must not be negative");
  FTextStyleNo = value;
}

void TVLRTFReaderProperties::SetParaStyleNo(Integer value) {
  if (value < 0) throw Exception("Value must not be negative");
  FParaStyleNo = value;
}

// Example: at 96 pixels per inch PixelsPerTwip is 96/1440, so 1440 twips give 96 pixels and 300
// twips give 20 before RTFRound. The value is set in Setup.
Integer TVLRTFReaderProperties::Twips(Integer twips) const { return RTFRound(twips * PixelsPerTwip); }

// ---------------------------------------------------------------------------
// The run

Byte TVLRTFReaderProperties::ReadFromFile(const String& fileName, TCustomVLData* data) {
  // Any exception escaping the run, including the one from a refused insertion, turns into result
  // 9.
  try {
    // Appending: the index is the current item count and insert mode is off.
    return Run(nullptr, &fileName, data, data->GetItemCount(), false);
  } catch (...) {
    return 9;
  }
}

Byte TVLRTFReaderProperties::ReadFromStream(TStream& stream, TCustomVLData* data) {
  try {
    return Run(&stream, nullptr, data, data->GetItemCount(), false);
  } catch (...) {
    return 9;
  }
}

Byte TVLRTFReaderProperties::InsertFromStream(TStream& stream, TCustomVLData* data, Integer& index) {
  // Unlike the two read methods, exceptions are not caught here and reach the caller.
  const Byte r = Run(&stream, nullptr, data, index, true);
  // index becomes the position of the first placed item, or -1 when none was placed.
  index = FirstItemIndex;
  return r;
}

Byte TVLRTFReaderProperties::Run(TStream* stream, const String* fileName, TCustomVLData* data, Integer index,
                                 bool insertMode) {
  Target = data;
  InsertMode = insertMode;
  // Example: an index of 50 in a document of 10 items becomes 10, and a negative index becomes 0.
  InsertIndex = std::clamp(index, 0, data->GetItemCount());
  FirstItemIndex = -1;
  TVLRTFReader reader;
  // Reader points to a local, so the guard resets it before Run returns.
  Reader = &reader;
  // The destructor runs Finish on both normal and exceptional exit. It swallows Finish's
  // exceptions, because throwing out of a destructor during unwinding would terminate the program.
  struct TFinish {
    TVLRTFReaderProperties* Self;
    ~TFinish() {
      try {
        Self->Finish();
      } catch (...) {
      }
      Self->Reader = nullptr;
    }
  } finish{this};
  // Setup must run before reading, since it attaches every callback the reader fires.
  Setup();
  // When a file name is given it wins over the stream.
  ResultCode = fileName ? reader.ReadFromFile(*fileName) : reader.ReadFromStream(*stream);
  return ResultCode;
}

void TVLRTFReaderProperties::Setup() {
  TVLRTFReader& r = *Reader;
  // An inch is 1440 twips.
  PixelsPerTwip = PixelsPerInch / 1440.0;
  r.PixelsPerInch = PixelsPerInch;
  r.ConvertHighlight = static_cast<TVLRTFHighlightConvert>(ConvertHighlight);
  r.BasePath = BasePath;
  r.LinkPolicy = LinkPolicy;
  HeaderYMM = FooterYMM = -1;
  Lists = std::make_unique<TVLRTFListImport>(*this);
  Tables = std::make_unique<TVLRTFTableImport>(*this);
  r.OnUpdateMarker = [this](TVLRTFReader* s) { ReaderUpdateMarker(s); };
  r.OnNewText = [this](TVLRTFReader* s, const AnsiString& t, TVLRTFPosition p) { ReaderNewText(s, t, p); };
  // In vlruNoUnicode mode no Unicode handler is attached.
  if (UnicodeMode == vlruMixed || UnicodeMode == vlruOnlyUnicode)
    r.OnNewUnicodeText = [this](TVLRTFReader* s, const WideString& t, TVLRTFPosition p) {
      ReaderNewUnicodeText(s, t, p);
    };
  // With IgnorePictures set, neither picture event is attached.
  if (!IgnorePictures) {
    r.OnNewPicture = [this](TVLRTFReader* s, TVLRTFPicture* pic, std::unique_ptr<TGraphic>& g, TVLRTFPosition p,
                            bool& inserted) { ReaderNewPicture(s, pic, g, p, inserted); };
    r.OnImportPicture = [this](TVLRTFReader* s, const String& location, std::unique_ptr<TGraphic>& g) {
      ReaderImportPicture(s, location, g);
    };
  }
  r.DefCodePage = Target->GetDefaultCodePage();
  // The break is remembered together with the document that was current, and AddItem applies it
  // only to the next item of that same document.
  r.OnRequiredPageBreak = [this](TVLRTFReader*) {
    PageBreakPending = true;
    PageBreakData = CurrentData;
  };
  r.OnTable = [this](TVLRTFReader*, TVLRTFTableEventKind kind) { Tables->ReaderTable(kind); };
  Style = Target->GetStyle();
  PageBreakPending = false;
  PageBreakData = nullptr;
  InsertedCount = 0;
  InsertionRefused = false;
  FullReformat = false;
  FirstItem = true;
  CurrentData = Target;
  CurrentDestination = rtf_hf_MainText;
  DefaultParaCache = -1;
  CurrentRow = CurrentCol = -1;
  InsideTableEnd = false;
  // A style sheet may have changed between runs: nothing of its names,
  // index or closest answers is taken over.
  FClosestCache.clear();
  FCacheStyle = nullptr;
  FFontNames.clear();
  FSymbolFont = TFontName();
  FStyleNamesLower.clear();
  FStyleNamesOf = nullptr;
  FStyleIndex.clear();
  FStyleIndexOf = nullptr;
  FStylesIndexed = 0;
  StyleLookups = NamesLowered = StylesCompared = 0;
  // Header and footer events are listened for only when a document for them was given. Each given
  // document is emptied at the start of the run.
  if (HeaderVLData || FooterVLData) {
    r.OnHeaderFooter = [this](TVLRTFReader* s, TVLRTFHeaderFooterType t, bool starting) {
      ReaderHeaderFooter(s, t, starting);
    };
    if (HeaderVLData) HeaderVLData->Clear();
    if (FooterVLData) FooterVLData->Clear();
  }
}

void TVLRTFReaderProperties::Finish() {
  // Reader is still set here, because the guard clears it only after Finish, so pending list
  // markers get a last update before the list helper is destroyed.
  if (Lists && Reader) ReaderUpdateMarker(Reader);
  Tables.reset();
  Lists.reset();
  FDiscard.reset();
}

// ---------------------------------------------------------------------------
// Items

void TVLRTFReaderProperties::AddItem(AnsiString& text, std::unique_ptr<TCustomVLItemInfo> item,
                                     TVLRTFPosition position) {
  // ContinuePara joins the previous paragraph. A new line becomes a line break unless
  // LineBreaksAsParagraphs is set. With KeepParagraphBreaks off every break becomes a line break.
  // Otherwise the list helper may keep an ordinary item in the paragraph.
  if (position == rtf_ts_ContinuePara) {
    item->SetSameAsPrev(true);
  } else if (position == rtf_ts_NewLine && !LineBreaksAsParagraphs) {
    item->SetBR(true);
  } else if (!KeepParagraphBreaks) {
    item->SetBR(true);
  } else if (item->StyleNo != vlsListMarker && item->StyleNo != vlsTable && !InsideTableEnd) {
    if (Lists->BeforeNewParagraph(item->ParaNo)) item->SetSameAsPrev(true);
  }
  // A pending break from another document stays pending.
  if (PageBreakPending && PageBreakData == CurrentData) {
    item->SetPageBreakBefore(true);
    PageBreakPending = false;
  }
  const bool marker = item->StyleNo == vlsListMarker;
  Integer placedAt = -1;
  if (CurrentData == Target) {
    // The item starts its own paragraph when it is the first item of the target, or when the item
    // before the insert point answers true to GetBoolValue(0).
    const bool afterFullLine = InsertIndex == 0 || Target->GetItem(InsertIndex - 1)->GetBoolValue(0);
    if (FirstItem) {
      FirstItem = false;
      // When inserting, the first item keeps its joining flag, so it can merge into the paragraph
      // at the insert point.
      if (!InsertMode && afterFullLine) item->SetSameAsPrev(false);
      TCustomVLItemInfo* raw = item.release();
      bool fullReformat = false;
      Integer newListNo = -1;
      // If the document refuses, the item is deleted, the refusal is recorded and Abort ends the
      // run; the guard in Run still runs Finish.
      if (!Target->InsertFirstVLFItem(InsertIndex, text, raw, InsertMode, fullReformat, newListNo)) {
        delete raw;
        InsertionRefused = true;
        Abort();
      }
      FullReformat = fullReformat;
      // A raw that is null afterwards means nothing was placed, so FirstItem is set again and the
      // next item retries as the first one.
      if (raw) {
        raw->RegisterInnerMarkers(nullptr);
        FirstItemIndex = InsertIndex - 1;
        placedAt = InsertIndex - 1;
      } else {
        FirstItem = true;
      }
    } else {
      if (afterFullLine) item->SetSameAsPrev(false);
      TCustomVLItemInfo* raw = item.release();
      // Inserting, the list insertion and Inserted are called in that order around placing the
      // item, and markers are then registered.
      raw->Inserting(Target, text, false);
      Target->Items->InsertObject(InsertIndex, text, raw);
      raw->Inserted(Target, InsertIndex);
      raw->RegisterInnerMarkers(nullptr);
      AddMarkerInOrder(*Target, InsertIndex);
      placedAt = InsertIndex;
      // InsertIndex advances, so later items follow this one. InsertedCount counts only these
      // items, not the first item and not items of other documents.
      ++InsertIndex;
      ++InsertedCount;
    }
  } else {
    // Headers, footers, table cells and the discard document are appended at their end rather than
    // inserted.
    TCustomVLData* doc = CurrentData;
    const Integer count = doc->GetItemCount();
    if (count == 0 || doc->GetItem(count - 1)->GetBoolValue(0)) item->SetSameAsPrev(false);
    TCustomVLItemInfo* raw = item.release();
    raw->Inserting(doc, text, false);
    doc->Items->AddObject(text, raw);
    raw->Inserted(doc, count);
    // Inner markers are registered only for header and footer documents.
    if (doc == HeaderVLData || doc == FooterVLData) raw->RegisterInnerMarkers(nullptr);
    doc->AddMarkerToList(count);
    placedAt = count;
    Tables->ItemAdded(doc);
  }
  // placedAt stays -1 when the first item was not placed, and the list helper then hears nothing.
  if (marker && placedAt >= 0) Lists->MarkerAdded(placedAt);
}

Integer TVLRTFReaderProperties::GetParaStyleForNewText(TVLRTFPosition position) {
  // Only a new paragraph maps the reader's paragraph formatting; any other position takes the
  // paragraph style of the item it follows, or 0 when there is none.
  if (position == rtf_ts_NewPara) return MapParaStyle();
  if (CurrentData != Target) {
    const Integer count = CurrentData->GetItemCount();
    return count ? CurrentData->GetItem(count - 1)->ParaNo : 0;
  }
  // In the target, the style comes from the item before the insert point, not from the last item.
  return InsertIndex > 0 ? Target->GetItem(InsertIndex - 1)->ParaNo : 0;
}

void TVLRTFReaderProperties::ReaderNewText(TVLRTFReader* sender, const AnsiString& text, TVLRTFPosition position) {
  if (Skipped(sender->RTFState.CharProps)) return;
  // Plain text asks for a Unicode style only in vlruOnlyUnicode mode; Unicode text always asks for
  // one.
  NewText(text, nullptr, position, UnicodeMode == vlruOnlyUnicode);
}

void TVLRTFReaderProperties::ReaderNewUnicodeText(TVLRTFReader* sender, const WideString& text,
                                                  TVLRTFPosition position) {
  if (Skipped(sender->RTFState.CharProps)) return;
  NewText(AnsiString(), &text, position, true);
}

void TVLRTFReaderProperties::NewText(const AnsiString& text, const WideString* textW, TVLRTFPosition position,
                                     bool unicodeWanted) {
  // The style chosen here can still be swapped for its Unicode twin by CreateTextItem.
  const Integer styleNo = MapTextStyle(unicodeWanted);
  const Integer paraNo = GetParaStyleForNewText(position);
  AnsiString itemText;
  std::unique_ptr<TCustomVLItemInfo> item = CreateTextItem(text, textW, itemText, paraNo, styleNo);
  AddItem(itemText, std::move(item), position);
}

void TVLRTFReaderProperties::ReaderUpdateMarker(TVLRTFReader*) {
  if (Lists) Lists->UpdateMarker();
}

void TVLRTFReaderProperties::ReaderHeaderFooter(TVLRTFReader* sender, TVLRTFHeaderFooterType type, bool starting) {
  if (starting) {
    TCustomVLData* doc = type == rtf_hf_Header ? HeaderVLData : type == rtf_hf_Footer ? FooterVLData : nullptr;
    if (doc) {
      doc->Clear();
      CurrentData = doc;
      const Integer distance =
          type == rtf_hf_Header ? sender->RTFState.SectProps.HeaderY : sender->RTFState.SectProps.FooterY;
      (type == rtf_hf_Header ? HeaderYMM : FooterYMM) = RTFRound(distance * 127.0 / 7200.0);
    } else {
      // A header or footer nobody asked for must not join the text. One
      // opened inside another keeps the same document: rows of a table
      // begun in the outer one still belong to it.
      if (!FDiscard) FDiscard = std::make_unique<TVLDocumentData>(Style);
      CurrentData = FDiscard.get();
    }
  } else {
    // An ending header or footer always returns to the target, whatever was current before.
    CurrentData = Target;
  }
  // Style follows the current document, because the discard document and the target can have
  // different style sheets.
  Style = CurrentData->GetStyle();
  CurrentDestination = type;
}

// ---------------------------------------------------------------------------
// Text items, pictures and hyperlinks

bool TVLRTFReaderProperties::IsHypertextField() const {
  // Case-sensitive and matches anywhere in the instruction, whereas ParseHyperlinkField accepts
  // the word only at the start and ignores case.
  return Reader && Reader->RTFState.FieldInstruction.find("HYPERLINK") != AnsiString::npos;
}

bool TVLRTFReaderProperties::ParseHyperlinkField(String& target, String& hint, String& extras) const {
  if (!Reader) return false;
  AnsiString s = TrimLeading(Reader->RTFState.FieldInstruction);
  // Only one leading backslash is dropped before the keyword check.
  if (!s.empty() && s.front() == '\\') s.erase(0, 1);
  AnsiString upper = s;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.compare(0, 9, "HYPERLINK") != 0) return false;
  hint.clear();
  Integer next = 0;
  AnsiString t = TVLRTFReader::ParseFieldArgument(s, next);
  // Each doubled backslash becomes one, and the step past it keeps it from pairing again: a\\b
  // becomes a\b, and four backslashes become two.
  for (size_t p = 0; (p = t.find("\\\\", p)) != AnsiString::npos; ++p) t.erase(p, 1);
  const Cardinal cp = Reader->CodePage();
  // A target without a colon counts as relative and gets BasePath in front.
  if (!BasePath.empty() && t.find(':') == AnsiString::npos) t = BasePath + t;
  target = AnsiToUtf8(t, cp);
  // extras holds the whole trimmed instruction, not just its switches.
  extras = AnsiToUtf8(s, cp);
  // The \o switch outside quoted parts.
  bool quoted = false;
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (quoted || s[i] != '\\' || s[i + 1] != 'o' || s[i + 2] != ' ') continue;
    size_t b = i + 3;
    AnsiString h;
    // A quoted hint runs to the next quote, or to the end if none follows; an unquoted one runs to
    // the next space. Example: \o "Tip here" gives Tip here. Only the first \o is used.
    if (b < s.size() && s[b] == '"') {
      const size_t e = s.find('"', b + 1);
      h = s.substr(b + 1, e == AnsiString::npos ? AnsiString::npos : e - b - 1);
    } else {
      const size_t e = s.find(' ', b);
      h = s.substr(b, e == AnsiString::npos ? AnsiString::npos : e - b);
    }
    hint = AnsiToUtf8(h, cp);
    break;
  }
  return true;
}

std::unique_ptr<TCustomVLItemInfo> TVLRTFReaderProperties::CreateTextItem(const AnsiString& text,
                                                                          const WideString* textW,
                                                                          AnsiString& itemText, Integer paraNo,
                                                                          Integer styleNo) {
  std::unique_ptr<TCustomVLItemInfo> item = VLTextItemClass.Create(CurrentData);
  item->BeforeLoading(2);
  bool unicodeStyle = Style && Style->TextStyles->Items(styleNo)->Unicode;
  WideString converted;
  if (!textW) {
    // The reader's code page is used unless the current font has one of its own; charset 2 marks a
    // symbol font.
    Cardinal cp = Reader->CodePage();
    bool symbol = false;
    // A symbol field's font name takes precedence over the font table's name.
    AnsiString fontName = Reader->RTFState.CharProps.SymbolFontName;
    if (const TVLRTFFont* f = Reader->GetFont(Reader->RTFState.CharProps.FontIndex)) {
      cp = Reader->FontCodePage(*f);
      symbol = f->Charset == 2;
      if (fontName.empty()) fontName = f->Name;
    }
    // The order matters: Wingdings bytes become characters first. For a Unicode style the bytes
    // are decoded; for a symbol font or the style's own code page they are kept; any other bytes
    // are decoded to characters.
    if (WingdingsBytesToWide(fontName, text, cp, converted)) {
      textW = &converted;
    } else if (unicodeStyle) {
      itemText = WideToRawUnicode(AnsiToWide(text, cp));
    } else if (symbol || ResolveCodePage(cp) == ResolveCodePage(CurrentData->GetStyleCodePage(styleNo))) {
      itemText = text;
    } else {
      // Bytes of another code page than the style's: carried over as characters.
      converted = AnsiToWide(text, cp);
      textW = &converted;
    }
  }
  // Bytes kept as they came need no further conversion.
  if (!textW) {
  } else if (unicodeStyle) {
    itemText = WideToRawUnicode(*textW);
  } else {
    bool lossless = true;
    itemText = WideToAnsi(*textW, CurrentData->GetStyleCodePage(styleNo), lossless);
    // With no style sheet, lost characters stay lost, because no twin can be looked up.
    if (!lossless && Style) {
      // Text the 8-bit style cannot hold keeps its characters in a Unicode style.
      styleNo = UnicodeTwin(styleNo);
      unicodeStyle = true;
      itemText = WideToRawUnicode(*textW);
    }
  }
  if (unicodeStyle) item->ItemOptions |= vlioUnicode;
  // In the raw UTF-16 text a tab is the tab byte followed by a zero byte.
  if (itemText.find(unicodeStyle ? AnsiString("\t\0", 2) : AnsiString("\t")) != AnsiString::npos) {
    // Without a style sheet a tab is replaced by 8 spaces.
    const Integer spaces = Style ? Style->SpacesInTab : 8;
    itemText = unicodeStyle ? ReplaceTabsW(itemText, spaces) : ReplaceTabs(itemText, spaces);
  }
  item->StyleNo = styleNo;
  String target, hint, extras;
  if (ParseHyperlinkField(target, hint, extras)) {
    Integer s = styleNo;
    Target->DoReadHyperlink(target, extras, 2, s, item.get());
    // A negative answer keeps the style already set.
    if (s >= 0) item->StyleNo = s;
    item->Hint = hint;
  }
  item->ParaNo = paraNo;
  return item;
}

void TVLRTFReaderProperties::ReaderNewPicture(TVLRTFReader*, TVLRTFPicture* picture,
                                              std::unique_ptr<TGraphic>& graphic, TVLRTFPosition position,
                                              bool& inserted) {
  // inserted stays false on every path that returns early.
  inserted = false;
  if (graphic && AfterImportGraphic) AfterImportGraphic(graphic.get());
  String target, hint, extras;
  const bool hyperlink = ParseHyperlinkField(target, hint, extras);
  std::unique_ptr<TCustomVLItemInfo> item;
  // The custom handler replaces the built-in picture handling; if it answers no item, nothing is
  // added.
  if (OnCustomPicture) {
    bool freeGraphic = false;
    OnCustomPicture(CurrentData, graphic, picture, freeGraphic, item, hyperlink);
    if (freeGraphic) graphic.reset();
    if (item && hyperlink) {
      Integer s = item->StyleNo;
      Target->DoReadHyperlink(target, extras, 2, s, item.get());
      item->StyleNo = s;
    }
  } else {
    if (!graphic) {
      // Missing graphics of shape pictures are dropped. Others show a copy of the style's
      // invalid-picture graphic, or nothing when the style has none.
      if (picture && picture->InShapePicture) return;
      TPicture* invalid = Style ? Style->GetInvalidPicture() : nullptr;
      if (!invalid || !invalid->GetGraphic()) return;
      graphic = CreateGraphicLike(*invalid->GetGraphic());
      graphic->Assign(invalid->GetGraphic());
    }
    Integer styleNo = vlsPicture;
    if (hyperlink) Target->DoReadHyperlink(target, extras, 2, styleNo, nullptr);
    std::unique_ptr<TCustomVLItemInfo> made = CreateVellumItem(styleNo, CurrentData);
    auto* g = dynamic_cast<TVLGraphicItemInfo*>(made.get());
    // If the hyperlink's style does not create a graphic item, a plain picture item is made
    // instead.
    if (!g) {
      made = CreateVellumItem(vlsPicture, CurrentData);
      g = dynamic_cast<TVLGraphicItemInfo*>(made.get());
    }
    g->StyleNo = made->StyleNo;
    g->Image = std::move(graphic);
    item = std::move(made);
  }
  if (!item) return;
  if (auto* g = dynamic_cast<TVLGraphicItemInfo*>(item.get()); g && picture && g->Image) {
    const bool metafile = dynamic_cast<TMetafile*>(g->Image.get()) != nullptr;
    // A metafile at 100% keeps its own size. Otherwise the size is the given pixel size, or the
    // image's, scaled by percent: 200 pixels at ScaleX 50 gives 100.
    if (!metafile || picture->ScaleX != 100) {
      const Integer w = picture->PixelWidth > 0 ? picture->PixelWidth : g->Image->GetWidth();
      g->ImageWidth = RTFRound(w / 100.0 * picture->ScaleX);
    }
    if (!metafile || picture->ScaleY != 100) {
      const Integer h = picture->PixelHeight > 0 ? picture->PixelHeight : g->Image->GetHeight();
      g->ImageHeight = RTFRound(h / 100.0 * picture->ScaleY);
    }
  }
  item->ParaNo = GetParaStyleForNewText(position);
  item->Hint = hint;
  item->BeforeLoading(2);
  AnsiString text;
  AddItem(text, std::move(item), position);
  inserted = true;
}

void TVLRTFReaderProperties::ReaderImportPicture(TVLRTFReader*, const String& location,
                                                 std::unique_ptr<TGraphic>& graphic) {
  std::unique_ptr<TGraphic> g;
  // The reader's graphic is replaced only when the document supplies one.
  CurrentData->DoVLFPictureNeeded(location, 0, g);
  if (g) graphic = std::move(g);
}
