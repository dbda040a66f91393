/*
 * Implements an abstract string list whose text, delimited-text and name=value operations rest
 * only on the virtual Count, Get, Put, GetObject, PutObject, InsertObject and Delete. TStringList
 * stores these items in a vector of string and object pairs. It adds sorting with binary search,
 * duplicate rules, ownership of objects, and wiping of sensitive text before it is dropped.
 * BeginUpdate and EndUpdate nest by a count and call SetUpdateState only at the outermost pair.
 * TStringList uses that to fire OnChanging and OnChange once per batch instead of per item. A
 * sorted TStringList throws on Put, InsertObject and Move.
 */
#include "platform/base/Strings.h"

#include "platform/base/Wipe.h"

#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------------------
// TStrings

void TStrings::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit)
    throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
}

// The base version deletes and reinserts while keeping the object; TStringList overrides it to
// write the slot in place.
void TStrings::Put(int Index, const String& S) {
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

int TStrings::AddObject(const String& S, TObject* AObject) {
  const int index = Count();
  InsertObject(index, S, AObject);
  return index;
}

// Wrapped in an update so listeners hear one change. EndUpdate also runs on an exception, so the
// count does not stay raised.
void TStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  try {
    for (int i = 0; i < Strings.Count(); ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  if (Index1 == Index2) return;
  BeginUpdate();
  const String s1 = Get(Index1);
  TObject* o1 = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s1);
  PutObject(Index2, o1);
  EndUpdate();
}

// NewIndex is the item's position in the resulting list. Example: a,b,c with Move(0,2) gives
// b,c,a.
void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex, Count());
  CheckIndex(NewIndex, Count());
  BeginUpdate();
  const String s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
  EndUpdate();
}

// Used by every lookup, by Find and by Sort, so this setting decides what counts as equal.
int TStrings::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// A linear scan that returns the first match.
int TStrings::IndexOf(const String& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

// The name is the text before the first separator. An entry with no separator never matches.
// Example: in a=b=c the name is a and the value is b=c.
int TStrings::IndexOfName(const String& Name) const {
  for (int i = 0; i < Count(); ++i) {
    const String s = Get(i);
    const size_t p = s.find(NameValueSeparator);
    if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

String TStrings::Names(int Index) const {
  const String s = Get(Index);
  const size_t p = s.find(NameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::Values(const String& Name) const {
  const int i = IndexOfName(Name);
  return i < 0 ? String() : ValueFromIndex(i);
}

// An empty value removes the entry instead of storing name=. Otherwise the first entry with that
// name is replaced, or a new one is appended.
void TStrings::SetValue(const String& Name, const String& Value) {
  const int i = IndexOfName(Name);
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const String entry = Name + NameValueSeparator + Value;
  if (i >= 0) {
    Put(i, entry);
  } else {
    Add(entry);
  }
}

String TStrings::ValueFromIndex(int Index) const {
  const String s = Get(Index);
  const size_t p = s.find(NameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

// An entry without a separator has an empty name, so x given the value 1 becomes =1.
void TStrings::SetValueFromIndex(int Index, const String& Value) {
  if (Value.empty()) {
    Delete(Index);
    return;
  }
  Put(Index, Names(Index) + NameValueSeparator + Value);
}

// Every line, the last included, ends with LineBreak; an empty list gives an empty string.
String TStrings::GetText() const {
  String r;
  for (int i = 0; i < Count(); ++i) {
    r += Get(i);
    r += LineBreak;
  }
  return r;
}

// CR, LF and CRLF each end a line, so a CRLF is one break. A final break adds no empty line.
// Example: a CRLF b LF gives a and b, and a followed by two LFs gives a and an empty string.
void TStrings::SetText(const String& Value) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    const size_t n = Value.size();
    while (i < n) {
      size_t j = i;
      while (j < n && Value[j] != '\r' && Value[j] != '\n') ++j;
      Add(Value.substr(i, j - i));
      if (j < n && Value[j] == '\r') ++j;
      if (j < n && Value[j] == '\n') ++j;
      i = j;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::GetDelimitedText() const { return DelimitedWith(Delimiter, QuoteChar, StrictDelimiter); }

String TStrings::DelimitedWith(char Delimiter, char QuoteChar, bool StrictDelimiter) const {
  // A single empty string becomes two quote characters, so it differs from an empty list, which
  // gives an empty string.
  if (Count() == 1 && Get(0).empty()) return String(2, QuoteChar);
  String r;
  for (int i = 0; i < Count(); ++i) {
    const String s = Get(i);
    bool quote = false;
    for (char c : s) {
      const unsigned char u = static_cast<unsigned char>(c);
      // An item is quoted if it holds the delimiter or the quote character, or any byte up to
      // space when not strict, or NUL when strict. Quotes inside it are doubled. Example with
      // comma and double quote: a b, c and x"y give "a b",c,"x""y".
      if ((!StrictDelimiter && u <= ' ') || (StrictDelimiter && u == 0) || c == QuoteChar ||
          c == Delimiter) {
        quote = true;
        break;
      }
    }
    if (quote) {
      r.push_back(QuoteChar);
      for (char c : s) {
        if (c == QuoteChar) r.push_back(QuoteChar);
        r.push_back(c);
      }
      r.push_back(QuoteChar);
    } else {
      r += s;
    }
    if (i + 1 < Count()) r.push_back(Delimiter);
  }
  return r;
}

void TStrings::SetDelimitedText(const String& Value) {
  SetDelimitedWith(Value, Delimiter, QuoteChar, StrictDelimiter);
}

void TStrings::SetDelimitedWith(const String& Value, char Delimiter, char QuoteChar,
                                bool StrictDelimiter) {
  BeginUpdate();
  try {
    Clear();
    size_t p = 0;
    const size_t n = Value.size();
    // Blanks are bytes 1 to 32. They are skipped at the start and, when not strict, around each
    // item.
    auto isBlank = [&](size_t k) {
      const unsigned char u = static_cast<unsigned char>(Value[k]);
      return u >= 1 && u <= ' ';
    };
    auto skipBlanks = [&] {
      while (p < n && isBlank(p)) ++p;
    };
    skipBlanks();
    while (p < n) {
      String s;
      // Inside quotes a doubled quote is one literal quote, and a missing closing quote runs the
      // item to the end of the text.
      if (Value[p] == QuoteChar) {
        ++p;
        while (p < n) {
          if (Value[p] == QuoteChar) {
            if (p + 1 < n && Value[p + 1] == QuoteChar) {
              s.push_back(QuoteChar);
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s.push_back(Value[p++]);
        }
      } else {
        const size_t start = p;
        // When not strict, a blank also ends an unquoted item. Example: a b,"c,d" gives a, b and
        // c,d.
        while (p < n && (StrictDelimiter || static_cast<unsigned char>(Value[p]) > ' ') &&
               Value[p] != Delimiter)
          ++p;
        s = Value.substr(start, p - start);
      }
      Add(s);
      if (!StrictDelimiter) skipBlanks();
      if (p < n && Value[p] == Delimiter) {
        ++p;
        // A trailing delimiter adds a final empty item.
        if (p >= n) Add(String());
        if (!StrictDelimiter) skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Uses a fixed comma, double quote and non-strict parsing, whatever the list's own settings are.
String TStrings::GetCommaText() const { return DelimitedWith(',', '"', false); }

void TStrings::SetCommaText(const String& Value) { SetDelimitedWith(Value, ',', '"', false); }

void TStrings::LoadFromStream(TStream& Stream) {
  // Takes the rest of the stream from its current position; a negative remainder counts as zero.
  const Int64 n = std::max<Int64>(0, Stream.Remaining());
  SetText(Stream.ReadBytes(n));
}

void TStrings::SaveToStream(TStream& Stream) const { Stream.WriteBytes(GetText()); }

void TStrings::LoadFromFile(const String& FileName) { SetText(LoadBytesFromFile(FileName)); }

void TStrings::SaveToFile(const String& FileName) const { SaveBytesAtomically(FileName, GetText()); }

// The count nests, and SetUpdateState runs only at the outermost begin and end. An EndUpdate with
// no matching begin is ignored.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// An exact comparison of the text only: objects and CaseSensitive play no part.
bool TStrings::Equals(const TStrings& Other) const {
  if (Count() != Other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Other.Get(i)) return false;
  return true;
}

void TStrings::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TStrings*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Returning before Clear keeps self-assignment from emptying the list.
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    // The four text settings are copied, but case sensitivity and sorting are not. Objects are
    // copied as the same pointers.
    NameValueSeparator = src->NameValueSeparator;
    Delimiter = src->Delimiter;
    QuoteChar = src->QuoteChar;
    StrictDelimiter = src->StrictDelimiter;
    AddStrings(*src);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::vector<String> TStrings::ToVector() const {
  std::vector<String> r;
  r.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) r.push_back(Get(i));
  return r;
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  // Sensitive text is wiped before the vector frees its buffers.
  if (Sensitive)
    for (auto& item : FList) WipeText(item.S);
  if (OwnsObjects)
    for (auto& item : FList) delete item.Object;
}

String TStringList::Get(int Index) const {
  CheckIndex(Index, Count());
  return FList[static_cast<size_t>(Index)].S;
}

// The reference lasts only until the next insert, delete or sort moves the vector's items.
const String& TStringList::Ref(int Index) const {
  CheckIndex(Index, Count());
  return FList[static_cast<size_t>(Index)].S;
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index, Count());
  return FList[static_cast<size_t>(Index)].Object;
}

void TStringList::Put(int Index, const String& S) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(Index, Count());
  Changing();
  String& kept = FList[static_cast<size_t>(Index)].S;
  // A shorter text would leave the old one's tail in the buffer, a longer
  // one frees the buffer: either way it is wiped first.
  if (Sensitive && &kept != &S) WipeText(kept);
  kept = S;
  Changed();
}

// Allowed on a sorted list; the old object is not deleted even when OwnsObjects is set.
void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index, Count());
  Changing();
  FList[static_cast<size_t>(Index)].Object = AObject;
  Changed();
}

// Does no checks; its callers have checked the index or worked out the sorted position.
void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TItem{S, AObject});
  Changed();
}

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  if (Index < 0 || Index > Count())
    throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  InsertItem(Index, S, AObject);
}

int TStringList::AddObject(const String& S, TObject* AObject) {
  int index;
  // For a sorted list, Find gives the first equal item or the insertion point. Example: with
  // a,b,b,c, accepting b moves from 1 to 3 and inserts there.
  if (!FSorted) {
    index = Count();
  } else if (Find(S, index)) {
    switch (Duplicates) {
      case dupIgnore:
        return index;
      case dupError:
        throw EStringListError("String list does not allow duplicates");
      case dupAccept:
        // After the equal ones, so equal strings keep their order of adding.
        while (index < Count() && CompareStrings(FList[static_cast<size_t>(index)].S, S) == 0)
          ++index;
        break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  Changing();
  // The object is kept before the erase and deleted after the item is gone.
  TObject* obj = FList[static_cast<size_t>(Index)].Object;
  if (Sensitive) WipeText(FList[static_cast<size_t>(Index)].S);
  FList.erase(FList.begin() + Index);
  if (OwnsObjects) delete obj;
  Changed();
}

void TStringList::DeleteMany(const std::vector<int>& Indexes) {
  // Every index is checked, and must be strictly ascending, before anything changes, so bad input
  // throws with the list untouched.
  if (Indexes.empty()) return;
  for (size_t k = 0; k < Indexes.size(); ++k) {
    CheckIndex(Indexes[k], Count());
    if (k > 0 && Indexes[k] <= Indexes[k - 1])
      throw EStringListError("List indexes not ascending (" + IntToStr(Indexes[k]) + ")");
  }
  Changing();
  // A single compaction pass starting at the first index moves each kept item down. Example: five
  // items with indexes 1 and 3 leave items 0, 2 and 4, with one Changing and Changed pair.
  size_t kept = static_cast<size_t>(Indexes.front()), next = 0;
  for (size_t i = kept; i < FList.size(); ++i) {
    TItem& item = FList[i];
    if (next < Indexes.size() && static_cast<size_t>(Indexes[next]) == i) {
      ++next;
      if (Sensitive) WipeText(item.S);
      if (OwnsObjects) delete item.Object;
      continue;
    }
    FList[kept++] = std::move(item);
  }
  FList.resize(kept);
  Changed();
}

void TStringList::Clear() {
  // An empty list returns without firing any notification.
  if (FList.empty()) return;
  Changing();
  std::vector<TItem> old;
  // After the swap the list is already empty while old strings are wiped and objects deleted.
  old.swap(FList);
  if (Sensitive)
    for (auto& item : old) WipeText(item.S);
  if (OwnsObjects)
    for (auto& item : old) delete item.Object;
  Changed();
}

// Swaps whole items, so nothing is wiped, and it is allowed on a sorted list.
void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  Changing();
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  TStrings::Move(CurIndex, NewIndex);
}

int TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

// A lower-bound search: an equal item keeps the search going left, so Index ends at the first
// equal item, or at the insertion point when there is none. It is meaningful only when the items
// are in CompareStrings order. Example: in a,c, finding b gives 1 and false.
bool TStringList::Find(const String& S, int& Index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(FList[static_cast<size_t>(mid)].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->FList[static_cast<size_t>(a)].S,
                                list->FList[static_cast<size_t>(b)].S);
  });
}

// Sorting a permutation leaves FList unchanged while Compare reads it by index. The sort is
// stable, so equal items keep their order. With fewer than two items no notification fires.
void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (Count() < 2) return;
  Changing();
  // Sort a permutation so that Compare sees indexes into the unchanged list.
  std::vector<int> order(FList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return Compare(this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FList.size());
  for (int i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // The items are sorted before the flag is set; turning sorting off keeps the current order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // Under the new comparison the order may differ, and Find relies on it, so the list is sorted
  // again.
  if (FSorted) Sort();
}

// BeginUpdate calls this before the count rises, and EndUpdate after it falls to zero. So Changing
// and Changed see a count of zero here and fire once for the whole batch.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating) {
    Changing();
  } else {
    Changed();
  }
}

void TStringList::Changed() {
  // Suppressed while an update is open; the outermost EndUpdate reports the batch.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}
