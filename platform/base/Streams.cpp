/*
 * Implements a byte stream base class whose shared helpers (exact reads and writes, copying,
 * little-endian numbers, whole strings) rest on the virtual Read, Write, Seek and SetSize of three
 * concrete streams. Those streams are an in-memory buffer, a descriptor that is accepted only when
 * it names a regular file, and an atomic writer. The atomic writer fills a hidden temporary file
 * beside its target and renames it over the target on Commit. Short writes and failed opens on
 * files are passed to TFileWriteWatch::Note with their errno. A TAtomicFileStream that is never
 * committed has its temporary removed by its destructor. LoadBytesFromFile and SaveBytesAtomically
 * join these to the memory stream and to string lists.
 */
#include "platform/base/Streams.h"
#include "platform/base/SaveTarget.h"
#include "platform/base/Wipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

// ---------------------------------------------------------------------------
// TStream

Int64 TStream::GetSize() {
  // Finds the size by seeking to the end, then returns to the saved position, so the caller's
  // position is unchanged.
  const Int64 pos = Seek(0, soCurrent);
  const Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// Resizing throws unless a stream overrides this.
void TStream::SetSize(Int64) { throw EStreamError("Stream cannot change its size"); }

// Unlike Read, which may return fewer bytes at the end, any short count throws. A zero count never
// calls Read, and a negative one throws.
void TStream::ReadBuffer(void* buffer, Int64 count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Int64 count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count))
    throw EWriteError("Stream write error");
}

// A zero count means the whole source from its start: the source is rewound and GetSize bytes are
// copied. Otherwise count bytes are copied from the source's current position, and a source that
// runs out first throws in ReadBuffer. A negative count copies nothing and is returned as it is.
Int64 TStream::CopyFrom(TStream& source, Int64 count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  const Int64 total = count;
  // What passes through stays on the stack after the call unless wiped
  // (an entry's text, a file pasted).
  TWipedBytes<65536> buf;
  while (count > 0) {
    const Int64 n = std::min<Int64>(count, sizeof buf.Bytes);
    source.ReadBuffer(buf.Bytes, n);
    WriteBuffer(buf.Bytes, n);
    count -= n;
  }
  return total;
}

// Throws at the end of the stream instead of returning a marker value.
Byte TStream::ReadByte() {
  Byte b;
  ReadBuffer(&b, 1);
  return b;
}

void TStream::WriteByte(Byte v) { WriteBuffer(&v, 1); }

namespace {

// Builds the value least significant byte first into 64 bits, independent of host byte order. It
// then copies the low bytes through the unsigned type of the same width, so a signed type gets its
// bit pattern without a signed conversion. Example: FF FF read as int16_t gives -1, and 34 12 read
// as Word gives 0x1234.
template <typename T>
T ReadLE(TStream& s) {
  unsigned char b[sizeof(T)];
  s.ReadBuffer(b, sizeof(T));
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
  T r;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&r, &v, 8);
  } else {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    std::memcpy(&r, &u, sizeof(T));
  }
  return r;
}

// The reverse of ReadLE: the value's bits are widened as unsigned and emitted low byte first.
// Example: Integer -2 is written as FE FF FF FF.
template <typename T>
void WriteLE(TStream& s, T value) {
  uint64_t v = 0;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&v, &value, 8);
  } else {
    using U = std::make_unsigned_t<T>;
    U u;
    std::memcpy(&u, &value, sizeof(T));
    v = u;
  }
  unsigned char b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  s.WriteBuffer(b, sizeof(T));
}


// Whole reads and writes on a descriptor, retried on EINTR; a short count
// means end of file or an error.
Int64 ReadFully(int fd, void* buffer, Int64 count) {
  // Stops when count bytes have arrived, when read returns 0 at end of file, or on an error other
  // than EINTR. A count of zero or less reads nothing.
  Int64 done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// A partial write continues from where the previous one stopped, until all count bytes are out or
// write fails.
Int64 WriteFully(int fd, const void* buffer, Int64 count) {
  Int64 done = 0;
  errno = 0;  // a short count then carries the failing call's error, or none
  const char* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Any origin other than beginning or current is treated as the end. A failing lseek, such as one
// that would give a negative offset, throws; otherwise the new absolute offset is returned.
Int64 SeekDescriptor(int fd, Int64 offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (r < 0) throw EStreamError("Invalid stream position");
  return r;
}

}  // namespace

Word TStream::ReadWordLE() { return ReadLE<Word>(*this); }
void TStream::WriteWordLE(Word v) { WriteLE(*this, v); }
int16_t TStream::ReadInt16LE() { return ReadLE<int16_t>(*this); }
void TStream::WriteInt16LE(int16_t v) { WriteLE(*this, v); }
Integer TStream::ReadInt32LE() { return ReadLE<Integer>(*this); }
void TStream::WriteInt32LE(Integer v) { WriteLE(*this, v); }
Cardinal TStream::ReadUInt32LE() { return ReadLE<Cardinal>(*this); }
void TStream::WriteUInt32LE(Cardinal v) { WriteLE(*this, v); }
Int64 TStream::ReadInt64LE() { return ReadLE<Int64>(*this); }
void TStream::WriteInt64LE(Int64 v) { WriteLE(*this, v); }
// The double travels as its 64 raw bits through Int64, so it reads back bit for bit.
double TStream::ReadDoubleLE() {
  const Int64 bits = ReadLE<Int64>(*this);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
void TStream::WriteDoubleLE(double v) {
  Int64 bits;
  std::memcpy(&bits, &v, 8);
  WriteLE(*this, bits);
}

// A count above Remaining() throws before anything is allocated, so a bad length taken from the
// data cannot cause a huge allocation.
AnsiString TStream::ReadBytes(Int64 count) {
  if (count < 0 || count > Remaining()) throw EReadError("Stream read error");
  AnsiString r(static_cast<size_t>(count), '\0');
  ReadBuffer(r.data(), count);
  return r;
}

// Writes only the bytes, with no length in front, so a reader must know the count from elsewhere.
void TStream::WriteBytes(const AnsiString& bytes) {
  WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

// ---------------------------------------------------------------------------
// TMemoryStream

Int64 TMemoryStream::Read(void* buffer, Int64 count) {
  // The position may lie past the end after a Seek; a read there returns 0.
  if (count <= 0) return 0;
  const Int64 size = static_cast<Int64>(FData.size());
  if (FPosition >= size) return 0;
  const Int64 n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// Writing past the end grows the data and fills any gap with zero bytes. Example: with size 4 and
// position 10, a 2-byte write gives size 12, with bytes 4 to 9 zero.
Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
  if (count <= 0) return 0;
  const Int64 end = FPosition + count;
  if (end > static_cast<Int64>(FData.size())) FData.resize(static_cast<size_t>(end), '\0');
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

// Positions past the end are allowed and are not clamped; only a negative result throws.
Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition
                                                               : static_cast<Int64>(FData.size());
  const Int64 p = base + offset;
  if (p < 0) throw EStreamError("Invalid stream position");
  FPosition = p;
  return p;
}

// Growing adds zero bytes; shrinking pulls a position past the new end back to it.
void TMemoryStream::SetSize(Int64 newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(newSize), '\0');
  if (FPosition > newSize) FPosition = newSize;
}

// shrink_to_fit also gives back the buffer's capacity, not just its length.
void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

// Always loads the whole source from its start. The data is read into a new string first, so a
// failed read leaves the current contents in place.
void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const Int64 size = stream.GetSize();
  AnsiString data(static_cast<size_t>(std::max<Int64>(size, 0)), '\0');
  stream.ReadBuffer(data.data(), size);
  FData = std::move(data);
  FPosition = 0;
}

// Writes all the data, wherever FPosition stands, at the target's current position.
void TMemoryStream::SaveToStream(TStream& stream) { stream.WriteBytes(FData); }

void TMemoryStream::LoadFromFile(const String& fileName) {
  FData = LoadBytesFromFile(fileName);
  FPosition = 0;
}

// A failed save leaves any existing file as it was.
void TMemoryStream::SaveToFile(const String& fileName) { SaveBytesAtomically(fileName, FData); }

// Unlike ReadBytes, this clamps the count instead of throwing. Example: with 3 bytes left, a count
// of 10 returns those 3, and a negative count returns an empty string.
AnsiString TStringStream::ReadString(Int64 count) {
  const Int64 n = std::clamp<Int64>(count, 0, std::max<Int64>(Remaining(), 0));
  return ReadBytes(n);
}

// ---------------------------------------------------------------------------
// TFileStream

namespace {

// Anything that is neither a folder nor a FIFO falls through to the device-or-socket wording.
String NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  return "it is a device or socket, not a file";
}

// ENOTDIR means part of the path is a file, so it also reads as missing. With O_NOFOLLOW, ELOOP
// means the last part is a link. For ENXIO and ENODEV, stat names the type; if stat fails or finds
// a regular file, the generic strerror wording is used.
String OpenFailureReason(const String& fileName, int flags, int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "it does not exist";
    case ELOOP:
      return (flags & O_NOFOLLOW) ? "it is a symbolic link, not a file"
                                  : "it is a symbolic link that leads round in a loop";
    case EACCES:
    case EPERM:
      return (flags & O_ACCMODE) == O_RDONLY ? "it may not be read (permission denied)"
                                             : "it may not be written (permission denied)";
    case EISDIR: return NotRegularReason(S_IFDIR);
    case ENXIO:
    case ENODEV: {
      // A socket, or a FIFO that nobody reads opened for writing.
      struct stat st {};
      if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return NotRegularReason(st.st_mode);
      break;
    }
    default: break;
  }
  return String("it cannot be opened (") + std::strerror(error) + ")";
}

}  // namespace

// Returns the descriptor, or -1 with errno and why set. A folder fails with EISDIR and any other
// type with EINVAL. why is cleared first, so after a success it is empty.
int OpenRegularFile(const String& fileName, int flags, mode_t mode, String& why) {
  why.clear();
  // Without waiting: a FIFO's open blocks until a writer comes, a device's
  // may never return. A terminal does not become ours either.
  const int fd = ::open(fileName.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) {
    const int e = errno;
    why = OpenFailureReason(fileName, flags, e);
    // Building the reason may call stat, so errno is restored afterwards for the caller.
    errno = e;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    why = NotRegularReason(st.st_mode);
    ::close(fd);
    // Set after close, so close cannot overwrite it.
    errno = e;
    return -1;
  }
  // Reads and writes of a regular file never wait; the flag only kept the
  // open from it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenRegularFile(const String& fileName, int flags, mode_t mode) {
  String why;
  return OpenRegularFile(fileName, flags, mode, why);
}

// An empty result means the path opens for reading as a regular file; otherwise it holds the
// reason it does not.
String RegularFileProblem(const String& fileName) {
  String why;
  const int fd = OpenRegularFile(fileName, O_RDONLY | O_CLOEXEC, 0, why);
  if (fd >= 0) ::close(fd);
  return why;
}

// Returns less than size only at end of file or on an error other than EINTR.
size_t ReadUpTo(int fd, char* buf, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

namespace {

// Reads errno as it stands. EINVAL is what OpenRegularFile sets for a type that is neither regular
// nor a folder.
String OpenCause() { return errno == EINVAL ? String("It is not a regular file.") : String(std::strerror(errno)); }

}  // namespace

TFileStream::TFileStream(const String& fileName, Word mode) : FFileName(fileName) {
  // Create is chosen when the mode equals fmCreate or its high byte alone does. The file is opened
  // without O_TRUNC and is cut only after its type has been checked.
  if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
    // O_TRUNC waits for nothing on a regular file; the type is checked
    // before anything is cut.
    FHandle = OpenRegularFile(fileName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Both failure paths close any descriptor before throwing, so a failed constructor leaves none
    // open.
    if (FHandle < 0 || ::ftruncate(FHandle, 0) != 0) {
      TFileWriteWatch::Note(fileName, errno);
      const String cause = OpenCause();
      if (FHandle >= 0) ::close(FHandle);
      FHandle = -1;
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + cause);
    }
    return;
  }
  int flags = O_CLOEXEC;
  // Only the low two bits choose the access. Any value other than write or read-write opens
  // read-only, and no O_CREAT is given, so a missing file fails.
  switch (mode & 3) {
    case fmOpenWrite:
      flags |= O_WRONLY;
      break;
    case fmOpenReadWrite:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  FHandle = OpenRegularFile(fileName, flags);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + OpenCause());
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

Int64 TFileStream::Read(void* buffer, Int64 count) { return ReadFully(FHandle, buffer, count); }

// A short write is reported but still returned; WriteBuffer turns it into EWriteError.
Int64 TFileStream::Write(const void* buffer, Int64 count) {
  const Int64 done = WriteFully(FHandle, buffer, count);
  if (done < count) TFileWriteWatch::Note(FFileName, errno);
  return done;
}

Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin) {
  return SeekDescriptor(FHandle, offset, origin);
}

// ftruncate zero-fills when the file grows. A position past a smaller size moves back to it, as in
// TMemoryStream.
void TFileStream::SetSize(Int64 newSize) {
  const Int64 pos = GetPosition();
  if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Stream size error");
  if (pos > newSize) Seek(newSize, soBeginning);
}

// The result of fsync is not checked.
void TFileStream::Flush() { ::fsync(FHandle); }

// ---------------------------------------------------------------------------
// TAtomicFileStream

TAtomicFileStream::TAtomicFileStream(const String& fileName, bool ownerOnly) : FFileName(SaveTargetOf(fileName)) {
  // Through a symbolic link the file it points at is replaced, not the link.
  const String dir = ExtractFilePath(FFileName);
  const String name = ExtractFileName(FFileName);
  // One generator per thread, seeded once, so threads share no generator state.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  // Up to 100 names are tried. Only EEXIST, a name already taken, leads to another try; any other
  // error stops at once.
  for (int attempt = 0; attempt < 100 && FHandle < 0; ++attempt) {
    // The temporary is kept in the target's own folder so the later rename stays within one
    // filesystem. Example: /d/notes.txt gets /d/.notes.txt.0123456789.tmp, with ten hex digits
    // from the low 40 bits of the random number.
    FTempName = dir + "." + name + "." + IntToHex(static_cast<Int64>(rng() & 0xFFFFFFFFFFull), 10) + ".tmp";
    // The owner's alone until it has the mode it keeps, given before its
    // first byte: a private file being replaced is never readable by others.
    FHandle = ::open(FTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (FHandle < 0 && errno != EEXIST) break;
  }
  // If all the names were taken, errno is EEXIST.
  if (FHandle < 0) {
    TFileWriteWatch::Note(FTempName, errno);
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  }
  // A replaced file keeps its permissions (an owner-only one loses the
  // others' bits it had); a new one has any new file's.
  struct stat st;
  // For ownerOnly, the target's owner bits are kept and read-write for the owner is added, while
  // group and other bits are dropped. A missing target gets 0600. Example: 0755 becomes 0700 and
  // 0444 becomes 0600.
  const unsigned mode = ownerOnly ? (::stat(FFileName.c_str(), &st) == 0 ? (st.st_mode & 0700) | 0600 : 0600)
                                  : ReplacementMode(FFileName);
  if (::fchmod(FHandle, mode) != 0) {
    const int e = errno;
    Discard();
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(e));
  }
}

TAtomicFileStream::~TAtomicFileStream() { Discard(); }

// Calling this again does nothing once the handle is -1. Only the temporary is removed; the target
// is untouched.
void TAtomicFileStream::Discard() {
  if (FHandle >= 0) {
    ::close(FHandle);
    FHandle = -1;
    ::unlink(FTempName.c_str());
  }
}

// After Commit or Discard the handle is -1, so reads give 0 and seeks throw.
Int64 TAtomicFileStream::Read(void* buffer, Int64 count) {
  return FHandle < 0 ? 0 : ReadFully(FHandle, buffer, count);
}

Int64 TAtomicFileStream::Write(const void* buffer, Int64 count) {
  if (FHandle < 0) return 0;
  const Int64 done = WriteFully(FHandle, buffer, count);
  // A short write fails the commit, so no partial file replaces the old one.
  if (done < count) {
    FFailed = true;
    TFileWriteWatch::Note(FTempName, errno);
  }
  return done;
}

Int64 TAtomicFileStream::Seek(Int64 offset, TSeekOrigin origin) {
  if (FHandle < 0) throw EStreamError("Invalid stream position");
  return SeekDescriptor(FHandle, offset, origin);
}

void TAtomicFileStream::SetSize(Int64 newSize) {
  const Int64 pos = GetPosition();
  if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Stream size error");
  if (pos > newSize) Seek(newSize, soBeginning);
}

// The data is fsynced before close and rename, so after a crash the name holds either the old file
// or the complete new one. Every failure removes the temporary and leaves the target as it was. A
// second Commit throws.
void TAtomicFileStream::Commit() {
  if (FHandle < 0) throw EWriteError("Stream write error");
  const String reason = "Cannot write file \"" + FFileName + "\". ";
  if (FFailed) {
    Discard();
    throw EWriteError(reason + "Stream write error");
  }
  if (::fsync(FHandle) != 0) {
    const int e = errno;
    TFileWriteWatch::Note(FTempName, e);
    Discard();
    throw EWriteError(reason + std::strerror(e));
  }
  // A failing close can report a write error that was deferred. The descriptor is gone either way,
  // so only the unlink is left to do.
  if (::close(FHandle) != 0) {
    const int e = errno;
    TFileWriteWatch::Note(FTempName, e);
    FHandle = -1;
    ::unlink(FTempName.c_str());
    throw EWriteError(reason + std::strerror(e));
  }
  FHandle = -1;
  if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
    const int e = errno;
    TFileWriteWatch::Note(FFileName, e);
    ::unlink(FTempName.c_str());
    throw EWriteError(reason + std::strerror(e));
  }
  // Make the rename itself durable.
  String dir = ExtractFileDir(FFileName);
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// If the write throws, the destructor of f discards the temporary.
void SaveBytesAtomically(const String& fileName, const AnsiString& bytes, bool ownerOnly) {
  TAtomicFileStream f(fileName, ownerOnly);
  f.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  f.Commit();
}

AnsiString LoadBytesFromFile(const String& fileName) {
  TFileStream f(fileName, fmOpenRead);
  // Read straight into the result: a buffer on the stack would keep the
  // file's last pieces there after the call.
  AnsiString r(static_cast<size_t>(std::max<Int64>(f.GetSize(), 0)) + 1, '\0');
  size_t got = 0;
  while (true) {
    if (got == r.size()) r.resize(r.size() * 2);
    const Int64 n = f.Read(r.data() + got, static_cast<Int64>(r.size() - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  r.resize(got);
  return r;
}
