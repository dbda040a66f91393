#pragma once
// A file that is to go into an entry, by Insert > File, a paste of files or
// a drop: what it is, whether it may go in (its kind and size, told from its
// first bytes and its length, never by reading it whole), the words that
// refuse it, and the progress window with Cancel a long one goes in under.
// Every route asks the same questions here and says the same words.
#include "platform/base/Types.h"

#include <functional>
#include <memory>

class TGraphic;

// The name our own documents' format goes by in messages and filters.
extern String VLFFormatName;

enum class TVLFileKind { VLF, RTF, TextAuto, TextEightBit, TextUnicode, Picture, Other };

// The first bytes of a file, at most count; empty when it cannot be read
// or is no regular file.
String VLFileHead(const String& fileName, size_t count);
// RTF starts "{\rtf", after the byte-order mark some writers put first.
bool VLFileStartsAsRTF(const String& fileName);

// Whether the file's first MiB may be text in UTF-8.
bool VLFileHoldsUtf8Text(const String& fileName);

// What a file's content or extension says it is, whatever was chosen for
// it (chosen when they say nothing): RTF by its first bytes or its name, our
// documents and text by their names, pictures by the names of the kinds the
// program draws itself.
TVLFileKind VLFileKindOf(const String& fileName, TVLFileKind chosen);
// What the file was to be, as the messages name it: "an RTF file".
String VLFileKindName(TVLFileKind kind);

// Why the file is not to go in as kind, as a message puts it after its name
// ("it is a named pipe, not a file.", "it is not an RTF file.", "it is 65 MB
// long; RTF documents longer than 64 MB are not inserted."); empty when it
// may. Nothing but a regular file is opened, and only its first MiB read.
// Whether a picture or a file of no kind decodes is told by loading it.
String VLInsertedFileRefusal(const String& fileName, TVLFileKind kind);
// "The file NAME was not inserted: WHY"
String VLFileNotInsertedText(const String& fileName, const String& why);
// Why the file that was tried did not go in: what it was to be.
String VLFileNotReadText(TVLFileKind kind);

// No picture file larger than this is read at all.
inline constexpr Int64 VLMaxPictureFileBytes = Int64(256) << 20;

// A picture file decoded by its contents, whatever its name says: JPEG stays
// JPEG, anything else the toolkit reads becomes a bitmap. nullptr for a file
// that does not decode, is truncated, is longer than VLMaxPictureFileBytes,
// or claims a size out of proportion to its data. A path that is no regular
// file is not read at all; Refusal then says what it is ("it is a named
// pipe, not a file").
std::unique_ptr<TGraphic> LoadPictureFile(const String& FileName, String* Refusal = nullptr);

// A document of a few megabytes takes seconds to go in: it does so under a
// progress window with Cancel, shown at once so that the entry waits behind
// it from the start. Smaller documents go in without one (insert is given
// no progress). cancelled tells whether the user's Cancel stopped it.
inline constexpr Int64 VLProgressFromBytes = Int64(4) << 20;
bool VLInsertUnderProgress(Int64 bytes, const std::function<bool(const std::function<bool(double)>&)>& insert,
                           bool& cancelled);
