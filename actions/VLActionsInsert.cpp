#include "actions/VLActionsInsert.h"

#include "actions/ItemPropVLFrm.h"
#include "actions/SymbolVLFrm.h"
#include "actions/VLALocalize.h"
#include "actions/VLActionsFile.h"
#include "platform/base/Streams.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ProgressWindow.h"
#include "richtext/editor/VLEditData.h"
#include "richtext/model/VLFMisc.h"
#include "richtext/model/VLPictureLimits.h"
#include "richtext/model/VLUni.h"
#include "richtext/rtf/VLOfficeCnv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<TGraphic> LoadChosenPicture(const String& FileName, int Icon) {
  String refusal;
  std::unique_ptr<TGraphic> graphic = LoadPictureFile(FileName, &refusal);
  if (graphic) return graphic;
  if (!refusal.empty())
    MessageBox("The file " + FileName + " cannot be used as a picture: " + refusal + ".", LanguageText(213),
               MB_OK | Icon);
  else
    MessageBox(LanguageText(215), LanguageText(213), MB_OK | Icon);
  return nullptr;
}

void TvlActionInsertAtCaret::UpdateTarget(TObject* Target) {
  UpdateEnabledFor(Target,
                   [&](TVLActionEditor* E) { return E && !E->IsReadOnly() && !GetCaretEditor(Target)->HasActiveItem(); });
}

TvlActionInsertPicture::TvlActionInsertPicture(TComponent* AOwner) : TvlActionInsertAtCaret(AOwner) {
  MessageID = 51;
  Localize();
}

void TvlActionInsertPicture::ExecuteTarget(TObject* Target) {
  TVLActionEditor* E = GetControl(Target);
  if (!E || RefusedAsReadOnly(E)) return;
  TOpenPictureDialog dialog(Application);
  dialog.Filter = Filter.empty() ? PictureFileFilter() : Filter;
  dialog.Title = DialogTitle;
  dialog.DefaultExt = DefaultExt;
  dialog.Options = ofHideReadOnly | ofNoChangeDir | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  dialog.FilterIndex = FilterIndex;
  dialog.InitialDir = InitialDir;
  TVLEditorWatch watch(E);
  // The entry may have turned read-only while the dialog was open.
  if (!dialog.Execute() || watch.Gone() || RefusedAsReadOnly(E)) return;
  FilterIndex = dialog.FilterIndex;
  std::unique_ptr<TGraphic> graphic = LoadChosenPicture(dialog.FileName, MB_ICONEXCLAMATION);
  // A picture that does not load inserts nothing; a refused insertion is
  // the editor's to signal.
  if (!graphic) return;
  E->InsertPicture(StoreFileName ? dialog.FileName : String(), std::move(graphic), VAlign);
}

TvlActionInsertHLine::TvlActionInsertHLine(TComponent* AOwner) : TvlActionInsertAtCaret(AOwner) {
  MessageID = 53;
  Localize();
}

void TvlActionInsertHLine::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* E = GetControl(Target); E && !RefusedAsReadOnly(E))
    E->InsertBreak(static_cast<Byte>(std::clamp<Integer>(Width, 0, 255)), 0, Color);
}

TvlActionInsertPageBreak::TvlActionInsertPageBreak(TComponent* AOwner) : TvlAction(AOwner) {
  ChangesDocument = true;
  MessageID = 69;
  Localize();
}

void TvlActionInsertPageBreak::UpdateTarget(TObject* Target) {
  UpdateEnabledFor(Target, [&](TVLActionEditor* E) {
    return E && !E->IsReadOnly() && !E->GetInplaceEditor();
  });
}

void TvlActionInsertPageBreak::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* E = GetControl(Target); E && !RefusedAsReadOnly(E)) E->InsertPageBreak();
}

TvlActionRemovePageBreak::TvlActionRemovePageBreak(TComponent* AOwner) : TvlAction(AOwner) {
  ChangesDocument = true;
  MessageID = 71;
  Localize();
}

void TvlActionRemovePageBreak::UpdateTarget(TObject* Target) {
  UpdateEnabledFor(Target, [&](TVLActionEditor* E) {
    return E && !E->IsReadOnly() && GetCaretEditor(Target)->CaretLineHasPageBreak();
  });
}

void TvlActionRemovePageBreak::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* E = GetCaretEditor(Target); E && !RefusedAsReadOnly(GetControl(Target)))
    E->RemoveCurrentPageBreak();
}

TvlActionItemProperties::TvlActionItemProperties(TComponent* AOwner) : TvlAction(AOwner) {
  MessageID = 73;
  Localize();
}

void TvlActionItemProperties::UpdateTarget(TObject* Target) {
  UpdateEnabledFor(Target, [&](TVLActionEditor* root) {
    TVLActionEditor* E = root ? GetCaretEditor(Target) : nullptr;
    TCustomVLItemInfo* item = E ? E->GetCurrentItem() : nullptr;
    bool enabled = item && (dynamic_cast<TVLGraphicItemInfo*>(item) || dynamic_cast<TVLBreakItemInfo*>(item));
    if (enabled && E->SelectionExists() && GetSingleSelectedItem(E) != item) enabled = false;
    return enabled;
  });
}

void TvlActionItemProperties::ExecuteTarget(TObject* Target) {
  TVLActionEditor* E = GetControl(Target);
  if (!E) return;
  std::unique_ptr<TfrmVLItemProp> dlg(CreateVLForm<TfrmVLItemProp>(Application));
  dlg->ColorDialog = GetSharedColorDialog();
  dlg->GraphicFilter = GraphicFilter;
  if (!dlg->LoadItem(E)) return;
  if (dlg->ShowModal() == mrOk) dlg->ApplyItem(E);
}

namespace {

// The shared kinds of the filter's own entries; the converters' are ours.
TVLFileKind SharedKind(TvlFileImportFilter format) {
  switch (format) {
    case ffiVLF: return TVLFileKind::VLF;
    case ffiRTF: return TVLFileKind::RTF;
    case ffiTextANSI: return TVLFileKind::TextEightBit;
    case ffiTextUnicode: return TVLFileKind::TextUnicode;
    default: return TVLFileKind::TextAuto;
  }
}

TvlFileImportFilter FormatOfKind(TVLFileKind kind) {
  switch (kind) {
    case TVLFileKind::VLF: return ffiVLF;
    case TVLFileKind::RTF: return ffiRTF;
    case TVLFileKind::TextEightBit: return ffiTextANSI;
    case TVLFileKind::TextUnicode: return ffiTextUnicode;
    default: return ffiTextAuto;
  }
}

// A file whose content or extension says what it is is read as that,
// whichever of our own entries of the filter was chosen.
TvlFileImportFilter FormatOfFile(const String& name, TvlFileImportFilter chosen) {
  if (chosen == ffiOfficeConverters) return chosen;
  return FormatOfKind(VLFileKindOf(name, SharedKind(chosen)));
}

// The converters' formats whose files are text in UTF-8; one of the user's
// description file may read anything under its extensions.
bool ConverterReadsText(const TVLOfficeConverterInfo& info) {
  if (info.Described) return false;
  const String masks = ";" + LowerCase(info.Filter) + ";";
  for (const char* mask : {";*.md;", ";*.markdown;", ";*.html;", ";*.htm;", ";*.txt;"})
    if (masks.find(mask) != String::npos) return true;
  return false;
}

// What the file was to be, as the messages name it.
String KindOfFile(TvlFileImportFilter kind, TVLOfficeConverter& converter, int converterIndex) {
  if (kind == ffiOfficeConverters)
    return "a file of the kind \"" + converter.GetImportConverters().GetItem(converterIndex)->Name + "\"";
  return VLFileKindName(SharedKind(kind));
}

// Why a file for a converter is not read: what is not a file, and bytes of
// another kind, which would come in as garbage.
String ConvertedFileRefusal(const String& name, TVLOfficeConverter& converter, int converterIndex) {
  if (const String problem = RegularFileProblem(name); !problem.empty()) return problem + ".";
  TVLOfficeCnvList& list = converter.GetImportConverters();
  const bool fits = list.ContentFits(name, converterIndex) &&
                    (!ConverterReadsText(*list.GetItem(converterIndex)) ||
                     VLFileHoldsUtf8Text(name));
  return fits ? String() : "it is not " + KindOfFile(ffiOfficeConverters, converter, converterIndex) + ".";
}

void ShowNotInserted(const String& name, const String& why) {
  MessageBox(VLFileNotInsertedText(name, why), LanguageText(213), MB_OK | MB_ICONERROR);
}

}  // namespace

TvlActionInsertFile::TvlActionInsertFile(TComponent* AOwner) : TvlActionInsertAtCaret(AOwner) {
  MessageID = 49;
  Localize();
}

void TvlActionInsertFile::ExecuteTarget(TObject* Target) {
  TVLActionEditor* E = GetControl(Target);
  if (!E || RefusedAsReadOnly(E)) return;
  std::vector<TvlFileImportFilter> formats;
  TVLOfficeConverter converter(nullptr);
  converter.ExtensionsInFilter = true;
  TOpenDialog dialog(Application);
  dialog.DefaultExt = VLFDefaultExt;
  dialog.Filter = BuildOpenFilter(Filter, formats, &converter);
  ShowDescriptionProblem(converter);
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  dialog.FilterIndex = FilterIndex;
  dialog.Title = DialogTitle;
  dialog.FileName = FileName;
  TVLEditorWatch watch(E);
  // The entry may have turned read-only while the dialog was open: the
  // file is not to blame.
  if (!dialog.Execute() || watch.Gone() || RefusedAsReadOnly(E)) return;
  FilterIndex = dialog.FilterIndex;
  TvlFileImportFilter format = ffiVLF;
  TvlFileImportFilter kind = ffiVLF;
  int kindIndex = -1;
  bool tried = false;
  bool ok = false;
  bool cancelled = false;
  {
    TWaitCursor wait;
    int converterIndex = -1;
    int* converterOf = Filter.Contains(ffiOfficeConverters) ? &converterIndex : nullptr;
    if (ImportFilterIndexToFormat(formats, dialog.FilterIndex - 1, format, converterOf)) {
      const String& name = dialog.FileName;
      kind = FormatOfFile(name, format);
      kindIndex = converterIndex;
      // What is no file, is of another kind or is too long is refused by
      // name, after its first bytes at most.
      const String problem = kind == ffiOfficeConverters ? ConvertedFileRefusal(name, converter, converterIndex)
                                                         : VLInsertedFileRefusal(name, SharedKind(kind));
      if (!problem.empty()) {
        ShowNotInserted(name, problem);
        return;
      }
      struct stat st {};
      const Int64 size = ::stat(name.c_str(), &st) == 0 ? static_cast<Int64>(st.st_size) : 0;
      tried = true;
      switch (kind) {
        case ffiVLF:
          ok = VLInsertUnderProgress(size, [&](const std::function<bool(double)>& progress) {
            return E->InsertVLFFromFile(name, progress);
          }, cancelled);
          break;
        case ffiRTF:
          ok = VLInsertUnderProgress(size, [&](const std::function<bool(double)>& progress) {
            return E->InsertRTFFromFile(name, progress);
          }, cancelled);
          break;
        case ffiTextANSI: ok = E->InsertTextFromFile(name); break;
        case ffiTextUnicode: ok = E->InsertUnicodeTextFromFile(name); break;
        case ffiTextAuto:
          ok = GuessTextFileEncoding(name) == 1 ? E->InsertUnicodeTextFromFile(name) : E->InsertTextFromFile(name);
          break;
        case ffiOfficeConverters:
          // The foreign file comes in through RTF.
          ok = RunConversion(converter, [&] { return converter.ImportRTF(name, converterIndex); });
          // The window may have gone while the converter ran.
          if (watch.Gone()) return;
          if (ok) {
            const Int64 bytes = converter.Stream.GetSize();
            if (const String tooLong = VLRTFTooLongText(bytes, "converted to RTF, it is "); !tooLong.empty()) {
              ShowNotInserted(name, tooLong);
              return;
            }
            converter.Stream.SetPosition(0);
            ok = VLInsertUnderProgress(bytes, [&](const std::function<bool(double)>& progress) {
              return E->InsertRTFFromStream(converter.Stream, progress);
            }, cancelled);
          }
          break;
      }
    }
  }
  if (!ok) {
    // The user's own cancel left the entry as it was and needs no word.
    if (cancelled) return;
    E->Format();
    if (E->InsertRefusalTold()) return;
    // The converter's own limits, a signal that ended it, a cancel and a
    // converter that could not be started (the file was never read) say so;
    // else the file is named with what it was to be.
    const Integer code = converter.ErrorCode;
    if (!tried || code == 1 || code == 2 || code == 3 || code == 6 || code == 7 || code == 8 || code == 9)
      ShowConversionError(code, converter.ErrorText(), 214);
    else if (code != 4 && !converter.ConverterSaid.empty())
      // The converter's own words tell more than a guess at the file.
      ShowNotInserted(dialog.FileName,
                      "it could not be read as " + KindOfFile(kind, converter, kindIndex) + ". " + converter.ErrorText());
    else
      ShowNotInserted(dialog.FileName, "it could not be read as " + KindOfFile(kind, converter, kindIndex) +
                                           "; it may be damaged or cut short." +
                                           (code ? " " + converter.ErrorText() : String()));
    return;
  }
  // Words of the file the converter left out are told, as a damaged table
  // of an inserted document is.
  if (kind == ffiOfficeConverters)
    if (const String lost = converter.NotReadText(); !lost.empty())
      MessageBox(lost, Application->GetTitle(), MB_OK | MB_ICONEXCLAMATION);
  if (AutoUpdateFileName) FileName = dialog.FileName;
}

TvlActionInsertSymbol::TvlActionInsertSymbol(TComponent* AOwner) : TvlActionInsertAtCaret(AOwner) {
  MessageID = 57;
  Localize();
}

Integer TvlActionInsertSymbol::SymbolStyleNo(TVLActionEditor* Editor) {
  TFontInfos& styles = *Editor->GetStyle()->TextStyles;
  const Integer current = Editor->GetCurTextStyleNo();
  auto symbol = std::make_unique<TFontInfo>(nullptr);
  symbol->Assign(styles.Items(current));
  symbol->FontName = SymbolFontName;
  symbol->Charset = SymbolCharset;
  symbol->Unicode = SymbolCharset == DEFAULT_CHARSET || AlwaysInsertUnicode;
  symbol->Protection.Include(vlprDoNotAutoSwitch);
  symbol->Standard = false;
  Integer no = styles.FindSuchStyle(current, *symbol, vlfiAll);
  if (no < 0) {
    TFontInfo* added = styles.Add();
    added->Assign(symbol.get());
    no = styles.Count() - 1;
    FireStyleAdded(this, added);
  }
  return no;
}

void TvlActionInsertSymbol::ExecuteTarget(TObject* Target) {
  if (RefusedAsReadOnly(GetControl(Target))) return;
  std::unique_ptr<TfrmVLInsertSymbol> dlg(CreateVLForm<TfrmVLInsertSymbol>(Application));
  if (HasLastSymbol) {
    dlg->Init(SymbolCharCode, SymbolFontName, SymbolCharset);
  } else if (TVLActionEditor* E = GetControl(Target); E && E->GetStyle()) {
    // The first time: the font of the text at the caret, in Unicode.
    TFontInfos& styles = *E->GetStyle()->TextStyles;
    const Integer no = E->GetCurTextStyleNo();
    if (no >= 0 && no < styles.Count()) dlg->Init(0xB7, styles.Items(no)->FontName, DEFAULT_CHARSET);
  }
  dlg->Restrict(SymbolType == vlisBoth || SymbolType == vlisUnicode,
                SymbolType == vlisBoth || SymbolType == vlisSingleByte);
  if (dlg->ShowModal() != mrOk) return;
  dlg->GetResult(SymbolCharCode, SymbolFontName, SymbolCharset);
  HasLastSymbol = true;
  TVLActionEditor* E = GetControl(Target);
  if (!E || !E->GetStyle() || RefusedAsReadOnly(E)) return;
  const Integer previous = E->GetCurTextStyleNo();
  const Integer no = SymbolStyleNo(E);
  // The character the cell showed: a code of a character set means that
  // set's character also in a Unicode style, never the UTF-16 unit of the
  // same number. The editor stores it in the style's own encoding.
  const String text = SymbolCharset == DEFAULT_CHARSET
                          ? WideToUtf8(WideString(1, static_cast<char16_t>(SymbolCharCode)))
                          : AnsiToUtf8(AnsiString(1, static_cast<char>(SymbolCharCode & 0xFF)),
                                       CharsetToCodePage(SymbolCharset));
  E->SetCurTextStyleNo(no);
  try {
    E->InsertText(text, false);
  } catch (...) {
    E->SetCurTextStyleNo(previous);
    throw;
  }
  E->SetCurTextStyleNo(previous);
}
