// Files to and from line lists, through the one shared stream.
#include "text/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/window_services.h"
#include "text/decimal.h"
#include "text/settings.h"

namespace kurvo {

FILE* fileStream = nullptr;

namespace {

constexpr const char* kTempName = "editsys.tmp";
constexpr const char* kConfigName = "kurvo.cfg";
constexpr size_t kBinaryBlock = 32;
constexpr int kRingRecordFailed = 252;
constexpr int kConfigReadFailed = 253;
constexpr int kOpenFailed = 255;

// The directory part of a path with its final "/", or "" for a bare name.
std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool accessible(const std::string& path, int mode) {
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// --- The temporary file --------------------------------------------------

struct TempState {
  std::mutex lock;
  bool built = false;
  std::string path;
};

TempState& tempState() {
  static TempState state;
  return state;
}

std::string tempBase() {
  if (const char* temp = std::getenv("TEMP")) {
    std::string base = temp;
    while (!base.empty() && isWhiteSpace(base.back())) base.pop_back();
    if (!base.empty()) return base;
  }
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) return tmpdir;
  return "/tmp";
}

// Makes `directory` this user's own: created 0700 if missing; refused when it
// is a link, not a directory or someone else's; group and other rights removed.
bool makePrivateDirectory(const std::string& directory) {
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool own = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
  if (own && (status.st_mode & 077) != 0) own = fchmod(fd, 0700) == 0;
  close(fd);
  return own;
}

int tempOpenFlags(const char* mode) {
  if (std::strcmp(mode, "r") == 0) return O_RDONLY;
  if (std::strcmp(mode, "w+") == 0) return O_RDWR | O_CREAT | O_TRUNC;
  return O_WRONLY | O_CREAT | O_TRUNC;
}

// --- Lines as their file holds them ---------------------------------------------

// The bytes of a buffer line in its file, where they differ from its text,
// with the text they stand for: while the line holds that text it is written
// back as those bytes.  The blank line that stands for an empty or new file
// holds no bytes of its own (`placeholder`).
struct FileForm {
  std::string bytes;
  std::string text;
  bool placeholder = false;
};

struct FileForms {
  std::mutex lock;
  std::unordered_map<const LineRecord*, FileForm> forms;
};

FileForms& fileForms() {
  static FileForms forms;
  return forms;
}

void rememberForm(LineRecord* line, FileForm form) {
  FileForms& f = fileForms();
  std::lock_guard hold(f.lock);
  f.forms[line] = std::move(form);
  line->flags |= LINE_FILE_FORM;
}

void forgetForm(LineRecord* line) {
  FileForms& f = fileForms();
  std::lock_guard hold(f.lock);
  f.forms.erase(line);
  line->flags &= static_cast<uint8_t>(~LINE_FILE_FORM);
}

std::optional<FileForm> formOf(const LineRecord& line) {
  if (!(line.flags & LINE_FILE_FORM)) return std::nullopt;
  FileForms& f = fileForms();
  std::lock_guard hold(f.lock);
  auto it = f.forms.find(&line);
  if (it == f.forms.end()) return std::nullopt;
  return it->second;
}

// --- Reading -----------------------------------------------------------------

// Appends a line with its number and flags to the list `head`..`tail`.
bool appendLine(LineRecord*& head, LineRecord*& tail, const char* text, int32_t number,
                uint8_t flags, Message& message) {
  if (insertLine(tail, head, text, message, true) != 0) return false;
  tail->number = number;
  tail->flags = flags;
  return true;
}

// Lines read through stdio's own line reader, into one buffer kept for all.
class LineReader {
 public:
  explicit LineReader(FILE* stream) : stream_(stream) {}
  ~LineReader() { std::free(buffer_); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // One line without its line end, its bytes followed by a NUL; false at the
  // end of the file.  `ended` tells whether a line end closed it.
  bool next(std::string_view& line, bool& ended) {
    errno = 0;
    ssize_t n = getline(&buffer_, &capacity_, stream_);
    if (n < 0) {
      if (errno == ENOMEM) throw std::bad_alloc();
      return false;
    }
    auto length = static_cast<size_t>(n);
    ended = length > 0 && buffer_[length - 1] == '\n';
    if (ended) buffer_[--length] = '\0';
    line = std::string_view(buffer_, length);
    return true;
  }

 private:
  FILE* stream_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
};

// What the lines of a text file were like, for a buffer's ReadNotes.
struct TextShape {
  size_t ended = 0;  // lines closed by a line end
  size_t cr = 0;     // of those, lines whose text ends in a CR
  bool lastEnded = true;
  bool nul = false;
  std::vector<std::pair<LineRecord*, std::string>> withTabs;  // as read
};

void dropFinalCr(std::string& text) {
  if (!text.empty() && text.back() == '\r') text.pop_back();
}

// The lines after `from` lose the CR before their line end.
void takeOffCrs(LineRecord* from, TextShape& shape) {
  for (LineRecord* l = from->next; l; l = l->next) {
    if (!l->next && !shape.lastEnded) break;
    size_t length = std::strlen(l->text);
    if (length > 0 && l->text[length - 1] == '\r') l->text[length - 1] = '\0';
  }
  for (auto& line : shape.withTabs) {
    if (line.first->next || shape.lastEnded) dropFinalCr(line.second);
  }
}

// The lines numbered from `k` below `limit`; false (message set) on a read
// error.  With `notes` the lines are a buffer's (see readLines).
bool readTextLines(FILE* stream, uint8_t flags, int32_t limit, LineRecord*& head, LineRecord*& tail,
                   int32_t& k, Message& message, ReadNotes* notes) {
  LineReader reader(stream);
  std::string_view line;
  std::string expanded;
  TextShape shape;
  LineRecord* before = tail;
  for (bool ended; k < limit && reader.next(line, ended); ++k) {
    shape.ended += ended;
    shape.cr += ended && !line.empty() && line.back() == '\r';
    shape.lastEnded = ended;
    // A line without tabs is taken as read (its text ends at a NUL byte).
    bool tabs = line.find('\t') != std::string_view::npos;
    const char* text = tabs ? (expanded = expandTabs(line)).c_str() : line.data();
    if (!appendLine(head, tail, text, k, flags, message)) return false;
    if (!notes) continue;
    shape.nul = shape.nul || std::memchr(line.data(), '\0', line.size()) != nullptr;
    if (tabs) shape.withTabs.emplace_back(tail, std::string(line));
  }
  if (!notes) return true;
  notes->nulBytes = notes->nulBytes || shape.nul;
  notes->crlf = shape.ended > 0 && shape.cr == shape.ended;
  if (notes->crlf) takeOffCrs(before, shape);
  for (auto& [record, bytes] : shape.withTabs)
    rememberForm(record, {std::move(bytes), record->text});
  return true;
}

bool readBinaryLines(FILE* stream, uint8_t flags, int32_t limit, LineRecord*& head,
                     LineRecord*& tail, int32_t& k, Message& message) {
  unsigned char block[kBinaryBlock];
  for (; k < limit; ++k) {
    size_t count = std::fread(block, 1, sizeof block, stream);
    if (count == 0) break;
    if (!appendLine(head, tail, bytesToHex(block, count).c_str(), k, flags, message)) return false;
  }
  return true;
}

// --- Writing -----------------------------------------------------------------

// "unable to write to file", with the system's reason when there is one.
int writeFailed(Message& message, int error = 0) {
  if (error)
    setMessage(message, "unable to write to file: ", std::strerror(error));
  else
    setMessage(message, "unable to write to file");
  return 1;
}

// The bytes of a text line in its file, without the line end: those it was
// read or last written as while it holds the same text; otherwise its text,
// with the blank of an empty file's line taken off and, for an edited line,
// leading blanks compressed when `compress`.
std::string textLineBytes(const LineRecord& line, bool compress) {
  std::string text = line.text;
  if (std::optional<FileForm> form = formOf(line)) {
    if (form->text == text) return form->bytes;
    if (form->placeholder && !text.empty() && text.back() == ' ') text.pop_back();
  }
  return compress && line.changes != 0 ? compressLeadingBlanks(text.c_str()) : text;
}

// The bytes a line stands for in the file.
std::string fileBytes(const LineRecord& line, uint8_t bufferFlags, bool compress) {
  if (bufferFlags & OPEN_BINARY)
    return bufferFlags & OPEN_ALT_REP ? altRepToBytes(line.text) : hexToBytes(line.text);
  return textLineBytes(line, compress);
}

// Whether the buffer is the untouched blank line of an empty or new file,
// which is written as no bytes at all.
bool onlyAnEmptyFilesLine(const LineRecord* first) {
  if (first->next->next) return false;
  std::optional<FileForm> form = formOf(*first);
  return form && form->placeholder && form->text == first->text;
}

// How the lines written now stand in the file, for their next save.
using WrittenForms = std::vector<std::pair<LineRecord*, std::string>>;

// writeLines without clearing the changes, so that a save can still fail
// after it.  A save's failure names its reason (`sayWhy`); `written` gets
// the lines whose file bytes now differ from their text or did before.
int writeBufferLines(Message& message, LineRecord* list, FILE* stream, bool sayWhy = false,
                     WrittenForms* written = nullptr) {
  if (!list) {
    setMessage(message, "null list pointer");
    return 1;
  }
  LineRecord* first = list->next;
  if (!first || !first->next) return 0;
  if (!stream) return writeFailed(message);
  auto failed = [&] { return writeFailed(message, sayWhy ? errno : 0); };
  bool compress = settingValue(&Settings::tab_compress) != 0;
  bool binary = first->flags & OPEN_BINARY;
  std::string_view lineEnd = binary ? "" : list->flags & OPEN_CRLF ? "\r\n" : "\n";
  try {
    if (!binary && onlyAnEmptyFilesLine(first)) return std::fflush(stream) == 0 ? 0 : failed();
    for (LineRecord* line = first; line->next; line = line->next) {
      std::string bytes = fileBytes(*line, first->flags, compress);
      if (written && !binary && ((line->flags & LINE_FILE_FORM) || bytes != line->text))
        written->emplace_back(line, bytes);
      bytes += lineEnd;
      if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return failed();
    }
  } catch (const std::bad_alloc&) {
    setMessage(message, "out of mem");
    return 1;
  }
  return std::fflush(stream) == 0 ? 0 : failed();
}

void clearChanges(LineRecord* list) {
  if (!list) return;
  for (LineRecord* line = list->next; line && line->next; line = line->next) line->changes = 0;
}

// After a save: each written line is remembered as the file now holds it.
void keepWrittenForms(WrittenForms& written) {
  for (auto& [line, bytes] : written) {
    std::optional<FileForm> form = formOf(*line);
    if (form && form->placeholder && form->text == line->text) continue;
    if (bytes == line->text)
      forgetForm(line);
    else
      rememberForm(line, {std::move(bytes), line->text});
  }
}

// --- Opening -----------------------------------------------------------------

void closeStream() {
  if (fileStream) std::fclose(fileStream);
  fileStream = nullptr;
}

bool attach(const char* path, const char* mode) {
  closeStream();
  std::string withCloseOnExec = std::string(mode) + "e";
  fileStream = std::fopen(path, withCloseOnExec.c_str());
  return fileStream != nullptr;
}

// The stream could not be attached to `path`: it goes back to the temporary
// file, and when even that fails the buffer can only be read.
int attachFailed(const char* path, uint8_t& openFlags, Message& message) {
  setMessage(message, "unable to open ", path);
  if (!parkStream()) openFlags |= OPEN_READ_ONLY;
  return -1;
}

int openForReading(const char* path, uint8_t& openFlags, Message& message) {
  struct stat status;
  if (stat(path, &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      setMessage(message, "file ", path, " not found");
      return -2;
    }
    setMessage(message, "no read permission for ", path);
    return -1;
  }
  if (!accessible(path, R_OK)) {
    setMessage(message, "no read permission for ", path);
    return -1;
  }
  if (!accessible(path, W_OK)) openFlags |= OPEN_READ_ONLY;
  if (S_ISDIR(status.st_mode) || !attach(path, openFlags & OPEN_BINARY ? "rb" : "r"))
    return attachFailed(path, openFlags, message);
  return 0;
}

constexpr const char* kExistsQuestion = "File already exists continue?";
constexpr const char* kChangedQuestion = "File changed on disk; overwrite?";

int notWritten(Message& message) {
  setMessage(message, "File not writen");
  return -1;
}

// The checks before writing over an existing file: the right to, and the
// user's consent when overwrite_warn is on (`asked`).
int mayOverwrite(const char* path, Message& message, bool* asked = nullptr) {
  struct stat status;
  if (stat(path, &status) != 0) return 0;
  if (!accessible(path, W_OK)) {
    setMessage(message, "no write permission for ", path);
    return -1;
  }
  if (!settingValue(&Settings::overwrite_warn)) return 0;
  if (asked) *asked = true;
  return windows::confirm(kExistsQuestion) ? 0 : notWritten(message);
}

}  // namespace

DiskStamp stampOf(const struct stat& status, const char* path) {
  DiskStamp stamp;
  stamp.path = path;
  stamp.exists = true;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.modified = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
  return stamp;
}

DiskStamp stampOf(const char* path) {
  struct stat status;
  if (stat(path, &status) == 0) return stampOf(status, path);
  DiskStamp none;
  none.path = path;
  return none;
}

bool sameOnDisk(const DiskStamp& a, const DiskStamp& b) {
  if (a.exists != b.exists) return false;
  return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                       a.modified == b.modified);
}

namespace {

// What a save must ask before it writes the buffer's file, or null: the file
// changed on disk since the buffer read or wrote it, or the buffer (renamed,
// saved as) never had this file and one is there.
const char* saveQuestion(const FileRecord* file) {
  DiskStamp now = stampOf(file->name);
  if (file->disk.path != file->name) return now.exists ? kExistsQuestion : nullptr;
  if (sameOnDisk(now, file->disk)) return nullptr;
  return file->disk.exists ? kChangedQuestion : kExistsQuestion;
}

int openForWriting(const char* path, uint8_t& openFlags, Message& message) {
  if (int refused = mayOverwrite(path, message)) return refused;
  if (!attach(path, openFlags & OPEN_BINARY ? "wb" : "w"))
    return attachFailed(path, openFlags, message);
  return 0;
}

// --- Saving ------------------------------------------------------------------

// What a save writes to: the file itself with links followed, and whether a
// new file can be written beside it and renamed over it.
struct SaveTarget {
  std::string path;
  std::string directory;
  bool exists = false;
  struct stat status = {};
  bool replace = false;
};

// `path` with every symbolic link along its last component followed, so that
// a save replaces a link's target rather than the link.
std::string followLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    char target[PATH_MAX];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) break;
    std::string next(target, static_cast<size_t>(length));
    path = next[0] == '/' ? next : directoryOf(path) + next;
  }
  return path;
}

// A new file is renamed over the old one only when that keeps what the old
// one was: a regular file of this user with no other names.  Anything else
// (a device, a shared or foreign file, a directory that cannot be written) is
// written in place.
SaveTarget saveTargetFor(const char* name) {
  SaveTarget target;
  target.path = followLinks(name);
  target.directory = directoryOf(target.path);
  target.exists = lstat(target.path.c_str(), &target.status) == 0;
  bool ownRegularFile = S_ISREG(target.status.st_mode) && target.status.st_nlink == 1 &&
                        target.status.st_uid == geteuid();
  bool directoryWritable =
      accessible(target.directory.empty() ? "." : target.directory, W_OK | X_OK);
  target.replace = directoryWritable && (!target.exists || ownRegularFile);
  return target;
}

// A new, empty file beside the target, created exclusively; -1 on failure.
int createSibling(const SaveTarget& target, std::string& siblingPath) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".kurvo-save-%d-%u-%llx", static_cast<int>(getpid()),
                  serial++, static_cast<unsigned long long>(tick) & 0xFFFFFF);
    siblingPath = target.directory + suffix;
    int fd = open(siblingPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives a new file the old file's permissions and, where allowed, its group.
bool keepPermissions(int fd, const SaveTarget& target) {
  if (!target.exists) return true;
  if (fchown(fd, static_cast<uid_t>(-1), target.status.st_gid) != 0) {
    // Not a member of the file's group: the new file keeps ours.
  }
  return fchmod(fd, target.status.st_mode & 07777) == 0;
}

void syncDirectory(const std::string& directory) {
  int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Puts the complete sibling in the target's place; 0, or errno with the
// sibling gone.
int renameOver(const std::string& sibling, const SaveTarget& target) {
  if (rename(sibling.c_str(), target.path.c_str()) != 0) {
    int error = errno;
    unlink(sibling.c_str());
    return error;
  }
  syncDirectory(target.directory);
  return 0;
}

// Writes the lines to fileStream, makes them durable and closes the stream.
int writeAndClose(LineRecord* lines, WrittenForms& written, Message& message) {
  int status = writeBufferLines(message, lines, fileStream, true, &written);
  struct stat file;
  bool regular = fstat(fileno(fileStream), &file) == 0 && S_ISREG(file.st_mode);
  if (status == 0 && regular && fsync(fileno(fileStream)) != 0)
    status = writeFailed(message, errno);
  if (std::fclose(fileStream) != 0 && status == 0) status = writeFailed(message, errno);
  fileStream = nullptr;
  return status;
}

// The new text goes to a new file beside the old one, which is replaced only
// once that file is complete: a failure leaves the old file as it was.
int saveByReplacing(const char* name, const SaveTarget& target, LineRecord* lines,
                    WrittenForms& written, uint8_t& openFlags, Message& message) {
  std::string sibling;
  int fd = createSibling(target, sibling);
  if (fd < 0) return attachFailed(name, openFlags, message);
  closeStream();
  if (!keepPermissions(fd, target) || !(fileStream = fdopen(fd, "w"))) {
    close(fd);
    unlink(sibling.c_str());
    return attachFailed(name, openFlags, message);
  }
  int status = writeAndClose(lines, written, message);
  if (status != 0) {
    unlink(sibling.c_str());
  } else if (int error = renameOver(sibling, target)) {
    status = writeFailed(message, error);
  }
  parkStream();
  return status;
}

// The bytes `write` puts on a stream, collected in memory.
bool collectBytes(const std::function<bool(FILE*)>& write, std::string& bytes) {
  char* data = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (!memory) return false;
  bool written = write(memory);
  written = std::fclose(memory) == 0 && written;
  if (written) bytes.assign(data, size);
  std::free(data);
  return written;
}

// The bytes the buffer's lines make in the file.
bool bufferBytes(LineRecord* lines, std::string& bytes, WrittenForms& written, Message& message) {
  int status = 0;
  auto write = [&](FILE* memory) {
    status = writeBufferLines(message, lines, memory, true, &written);
    return status == 0;
  };
  if (collectBytes(write, bytes)) return true;
  if (status == 0) setMessage(message, "out of mem");
  return false;
}

bool writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, std::string& bytes) {
  char block[65536];
  for (ssize_t n; (n = read(fd, block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.append(block, static_cast<size_t>(n));
  }
  return true;
}

// Rewrites a regular file from its start.  The room for the new text is
// reserved first and the old text kept until the new one is complete, so
// that a full disk or a size limit leaves the file as it was.  0 or errno.
int rewriteKeepingOld(int fd, const std::string& bytes) {
  std::string old;
  if (!readAll(fd, old)) return errno;
  auto size = static_cast<off_t>(bytes.size());
  int error = bytes.empty() ? 0 : posix_fallocate(fd, 0, size);
  // A file system that cannot reserve room is written all the same.
  if (error == EOPNOTSUPP || error == EINVAL) error = 0;
  if (error == 0 && (lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes) ||
                     ftruncate(fd, size) != 0 || fsync(fd) != 0)) {
    error = errno;
    if (lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, old)) fsync(fd);
  }
  if (error && ftruncate(fd, static_cast<off_t>(old.size())) != 0) {
    // The old text is back in place; only the reserved tail could not go.
  }
  return error;
}

// Writes `bytes` where the target is: a regular file keeps its old text until
// the new one is complete, anything else is written straight.  0 or errno;
// `opened` false when the file could not be opened at all.
int writeInPlace(const SaveTarget& target, const std::string& bytes, bool& opened) {
  bool regular = target.exists && S_ISREG(target.status.st_mode);
  int fd = regular ? open(target.path.c_str(), O_RDWR | O_CLOEXEC) : -1;
  int error = 0;
  if (fd >= 0) {
    error = rewriteKeepingOld(fd, bytes);
  } else {
    fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    opened = fd >= 0;
    if (!opened) return errno;
    if (!writeAll(fd, bytes)) error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// A file that must keep its identity (other names, a device, a directory that
// cannot be written) is written where it is.
int saveInPlace(const char* name, const SaveTarget& target, LineRecord* lines,
                WrittenForms& written, uint8_t& openFlags, Message& message) {
  std::string bytes;
  if (!bufferBytes(lines, bytes, written, message)) return 1;
  closeStream();
  bool opened = true;
  int error = writeInPlace(target, bytes, opened);
  parkStream();
  if (!opened) return attachFailed(name, openFlags, message);
  return error ? writeFailed(message, error) : 0;
}

// --- Buffers in the ring ------------------------------------------------------

struct OpenOptions {
  uint8_t flags = 0;
  int32_t first = 1;
  int32_t last = kNoLimit;
};

int32_t optionNumber(const char* text) {
  int64_t value = 0;
  scanDecimal(text, INT32_MIN, INT32_MAX, value);
  return static_cast<int32_t>(value);
}

OpenOptions parseOpenOptions(const char* text) {
  OpenOptions options;
  const char* p = text ? text : "";
  while (*p == '-') {
    switch (p[1]) {
      case 'r':
        options.flags |= OPEN_READ_ONLY;
        break;
      case 'b':
        options.flags |= OPEN_BINARY;
        break;
      case 'l':
        options.flags |= OPEN_READ_ONLY | OPEN_PARTIAL;
        options.last = optionNumber(p + 2);
        break;
      case 'f':
        options.flags |= OPEN_READ_ONLY | OPEN_PARTIAL;
        options.first = optionNumber(p + 2);
        break;
      default:
        break;
    }
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  return options;
}

// The lines from `first` up to the `last` limit of the file on fileStream.
LineRecord* readRange(Message& message, const OpenOptions& options, ReadNotes& notes) {
  if (options.first > 1) {
    LineRecord* skipped = readLines(message, fileStream, options.flags, options.first);
    if (!skipped) return nullptr;
    freeLines(skipped);
  }
  int64_t limit = int64_t{options.last} - options.first + 1;
  return readLines(message, fileStream, options.flags,
                   static_cast<int32_t>(std::clamp<int64_t>(limit, 0, kNoLimit)), &notes);
}

using ReadBuffer = std::function<LineRecord*(Message&)>;

// Inserts a record named `name` after `ring` and fills it with the lines
// `read` returns, with the stream parked afterwards when `attached`.  A
// failed read takes the record out again and leaves `ring` where it was.
int loadIntoRing(FileRecord*& ring, const char* name, uint8_t openFlags, bool attached,
                 const ScreenOrigin& origin, const ReadBuffer& read, int readFailed,
                 Message& message) {
  if (ringInsert(ring, name, message) != 0) {
    if (attached) parkStream();
    return kRingRecordFailed;
  }
  FileRecord* file = ring;
  struct stat status;
  file->disk =
      attached && fstat(fileno(fileStream), &status) == 0 ? stampOf(status, name) : stampOf(name);
  file->openFlags = openFlags;
  file->lineNumber = 1;
  file->savedColumn = origin.column;
  file->savedRow = origin.row;
  file->lines = read(message);
  if (attached) parkStream();
  if (!file->lines) {
    FileRecord* before = file->prev == file ? nullptr : file->prev;
    ringRemove(ring, message);
    ring = before;
    return readFailed;
  }
  file->endNumber = endNumberFor(lastLine(file->lines)->number);
  return 0;
}

}  // namespace

std::string executableDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return "";
  std::string directory(path, static_cast<size_t>(length));
  return directory.substr(0, directory.rfind('/') + 1);
}

namespace {

std::string& programDirectoryText() {
  static std::string directory = programDirectoryFor(executableDirectory());
  return directory;
}

// The file whose presence says that a directory holds the program's files.
constexpr const char* kDataMarker = "os2kurvo.hlp";

bool holdsProgramFiles(const std::string& directory) {
  return ::access((directory + kDataMarker).c_str(), R_OK) == 0;
}

}  // namespace

std::string programDirectoryFor(const std::string& executableDirectory) {
  if (executableDirectory.empty() || holdsProgramFiles(executableDirectory))
    return executableDirectory;
  // PREFIX/bin/ gives PREFIX/share/kurvo/.
  std::string parent = directoryOf(executableDirectory.substr(0, executableDirectory.size() - 1));
  std::string shared = (parent.empty() ? executableDirectory + "../" : parent) + "share/kurvo/";
  return holdsProgramFiles(shared) ? shared : executableDirectory;
}

const std::string& programDirectory() { return programDirectoryText(); }

void setProgramDirectory(const std::string& directory) { programDirectoryText() = directory; }

// --- The temporary file --------------------------------------------------

bool initTempPath() {
  TempState& state = tempState();
  std::lock_guard hold(state.lock);
  state.built = true;
  std::string directory = tempBase() + "/kurvo-" + std::to_string(geteuid());
  state.path = makePrivateDirectory(directory) ? directory + "/" + kTempName : "";
  return !state.path.empty();
}

std::string tempPath() {
  TempState& state = tempState();
  {
    std::lock_guard hold(state.lock);
    if (state.built) return state.path;
  }
  initTempPath();
  std::lock_guard hold(state.lock);
  return state.path;
}

FILE* openTempFile(const char* mode) {
  std::string path = tempPath();
  if (path.empty()) return nullptr;
  int flags = tempOpenFlags(mode) | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), flags, 0600);
  if (fd < 0 && errno == ENOENT && initTempPath()) fd = open(path.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, mode);
  if (!stream) close(fd);
  return stream;
}

// --- The shared stream -----------------------------------------------------

int openFile(const char* path, uint8_t& openFlags, bool forReading, Message& message) {
  return forReading ? openForReading(path, openFlags, message)
                    : openForWriting(path, openFlags, message);
}

bool parkStream() {
  closeStream();
  fileStream = openTempFile("w");
  return fileStream != nullptr;
}

// --- Line lists and files -------------------------------------------------

LineRecord* readLines(Message& message, FILE* stream, uint8_t openFlags, int32_t limit,
                      ReadNotes* notes) {
  LineSlabs slabs;
  LineRecord* head = nullptr;
  LineRecord* tail = nullptr;
  int32_t k = 1;
  bool read = appendLine(head, tail, kTopMarker, 0, openFlags, message);
  try {
    if (read && stream) {
      clearerr(stream);
      read = openFlags & OPEN_BINARY
                 ? readBinaryLines(stream, openFlags, limit, head, tail, k, message)
                 : readTextLines(stream, openFlags, limit, head, tail, k, message, notes);
      if (read && std::ferror(stream)) {
        setMessage(message, "unable to read file");
        read = false;
      }
    }
  } catch (const std::bad_alloc&) {
    setMessage(message, "out of dynamic memory");
    read = false;
  }
  if (read && k == 1) {
    read = appendLine(head, tail, " ", k++, openFlags, message);
    if (read && notes) rememberForm(tail, {"", " ", true});
  }
  if (read) read = appendLine(head, tail, kEndMarker, k, openFlags, message);
  if (!read) {
    forgetFileForms(head);
    freeLines(head);
    return nullptr;
  }
  if (notes) {
    uint8_t found = (notes->crlf ? OPEN_CRLF : 0) | (notes->nulBytes ? OPEN_READ_ONLY : 0);
    for (LineRecord* r = head; r; r = r->next) r->flags |= found;
  }
  char number[24];
  formatDecimal(k, number);
  setMessage(message, number);
  return head;
}

int writeLines(Message& message, LineRecord* list, FILE* stream) {
  int status = writeBufferLines(message, list, stream);
  if (status == 0) clearChanges(list);
  return status;
}

std::string nulBytesNote(const char* name) {
  return std::string(name ? name : "") + " holds NUL bytes: read only; open it with -b to edit";
}

void forgetFileForms(LineRecord* list) {
  for (LineRecord* r = list; r; r = r->next)
    if (r->flags & LINE_FILE_FORM) forgetForm(r);
}

std::string expandTabs(std::string_view text) {
  std::string expanded;
  for (char c : text) {
    if (c == '\t')
      expanded.append(8, ' ');
    else
      expanded += c;
  }
  return expanded;
}

std::string compressLeadingBlanks(const char* text) {
  size_t blanks = std::strspn(text, " ");
  std::string compressed(blanks / 8, '\t');
  compressed += text + blanks / 8 * 8;
  return compressed;
}

// --- Buffers in the file ring ---------------------------------------------

namespace {

// What reading found becomes the buffer's: the line ends it is written with,
// and read only when a NUL byte could not be held.
void takeNotes(FileRecord* file, const ReadNotes& notes) {
  if (notes.crlf) file->openFlags |= OPEN_CRLF;
  if (notes.nulBytes) {
    file->openFlags |= OPEN_READ_ONLY;
    file->bufferFlags |= BUFFER_NUL_BYTES;
  }
}

}  // namespace

namespace {

// Whether the folder that would hold `path` is there: a new file can only be
// saved into one that is.
bool folderExists(const char* path) {
  std::string text(path);
  size_t slash = text.rfind('/');
  if (slash == std::string::npos) return true;
  std::string folder = slash == 0 ? "/" : text.substr(0, slash);
  struct stat status;
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int openIntoRing(FileRecord*& ring, const char* path, const char* options, Message& message,
                 const ScreenOrigin& origin) {
  OpenOptions parsed = parseOpenOptions(options);
  int opened = openFile(path, parsed.flags, true, message);
  if (opened == -1) return kOpenFailed;
  if (opened == -2 && !folderExists(path)) {
    setMessage(message, "unable to open ", path);
    return kOpenFailed;
  }
  bool exists = opened == 0;
  ReadNotes notes;
  auto read = [&](Message& m) {
    return exists ? readRange(m, parsed, notes)
                  : readLines(m, nullptr, parsed.flags, kNoLimit, &notes);
  };
  int status = loadIntoRing(ring, path, parsed.flags, exists, origin, read, kOpenFailed, message);
  if (status == 0) takeNotes(ring, notes);
  return status;
}

int saveBuffer(FileRecord* file, Message& message) {
  if (!file) {
    setMessage(message, "null list pointer");
    return 1;
  }
  // A partly loaded buffer would replace the file with its first lines.
  if (file->openFlags & (OPEN_READ_ONLY | OPEN_PARTIAL)) {
    setMessage(message, "read only");
    return 1;
  }
  // The bytes after a NUL are not in the buffer: saving would lose them.
  if (file->bufferFlags & BUFFER_NUL_BYTES) {
    setMessage(message, nulBytesNote(file->name));
    return 1;
  }
  // A folded view is only part of the buffer: the whole of it is written.
  LineRecord* lines = file->unfoldedLines ? file->unfoldedLines : file->lines;
  bool asked = false;
  if (int refused = mayOverwrite(file->name, message, &asked)) return refused;
  const char* question = saveQuestion(file);
  if (question && !(asked && question == kExistsQuestion) && !windows::confirm(question))
    return notWritten(message);
  int status = writeReplacing(file->name, lines, file->openFlags, message);
  if (status == 0) file->disk = stampOf(file->name);
  return status;
}

int writeReplacing(const char* path, LineRecord* lines, uint8_t& openFlags, Message& message) {
  SaveTarget target = saveTargetFor(path);
  WrittenForms written;
  int status = target.replace ? saveByReplacing(path, target, lines, written, openFlags, message)
                              : saveInPlace(path, target, lines, written, openFlags, message);
  if (status == 0) {
    clearChanges(lines);
    keepWrittenForms(written);
  }
  return status;
}

namespace {

// A new file beside the target that `write` fills, made durable and renamed
// over the target with the old file's permissions.
FileWrite writeThroughSibling(const SaveTarget& target, const std::function<bool(FILE*)>& write) {
  std::string sibling;
  int fd = createSibling(target, sibling);
  if (fd < 0) return FileWrite::NOT_OPENED;
  FILE* out = keepPermissions(fd, target) ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    close(fd);
    unlink(sibling.c_str());
    return FileWrite::NOT_OPENED;
  }
  bool written = write(out) && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  written = std::fclose(out) == 0 && written;
  if (!written) {
    unlink(sibling.c_str());
    return FileWrite::FAILED;
  }
  return renameOver(sibling, target) == 0 ? FileWrite::WRITTEN : FileWrite::FAILED;
}

}  // namespace

FileWrite replaceFileWith(const std::string& path, const std::function<bool(FILE*)>& write) {
  SaveTarget target = saveTargetFor(path.c_str());
  if (target.replace) return writeThroughSibling(target, write);
  std::string bytes;
  if (!collectBytes(write, bytes)) return FileWrite::FAILED;
  bool opened = true;
  int error = writeInPlace(target, bytes, opened);
  if (!opened) return FileWrite::NOT_OPENED;
  return error ? FileWrite::FAILED : FileWrite::WRITTEN;
}

int checkDuplicate(const char* name, FileRecord* ring, Message& message) {
  FileRecord* r = ring;
  if (!r || !name) return 0;
  do {
    if (r->name && std::strcmp(r->name, name) == 0) {
      setMessage(message, "duplicate of ", name, " loaded");
      return 1;
    }
    r = r->next;
  } while (r && r != ring);
  return 0;
}

int openConfigBuffer(FileRecord*& ring, Message& message, const ScreenOrigin& origin,
                     const std::string& directory) {
  std::string path = directory + kConfigName;
  uint8_t flags = 0;
  if (int opened = openFile(path.c_str(), flags, true, message)) return opened;
  auto read = [flags](Message& m) { return readLines(m, fileStream, flags); };
  return loadIntoRing(ring, path.c_str(), flags, true, origin, read, kConfigReadFailed, message);
}

}  // namespace kurvo
