// The POSIX settings store: one text file per key path, "<root>/<part>/.../<last part>.conf",
// where <root> is $XDG_CONFIG_HOME/orvane (default ~/.config/orvane). A file looks like this:
//
//   # Orvane settings, key SOFTWARE\Orvane.
//   "TabSize" = dword:4
//   "NonCachedMinSizeKB" = qword:20480
//   "FontName" = sz:"Lucida Console"
//   "CustomColors" = binary:00 ff 10
//   "Other" = hex(7):61 00 00
//
// Names and texts are in double quotes with the escapes \\ \" \n \r \t and \xHH; numbers are
// decimal (0x-prefixed hexadecimal is accepted when reading); bytes are pairs of hexadecimal
// digits separated by blanks; hex(N) carries a value of any other registry type N. Blank lines
// and lines starting with '#' or ';' are comments. A line that cannot be understood is skipped
// when reading; a name given twice reads as its last line.
//
// Writing reads the existing file, replaces the lines of the values written (or appends them),
// keeps every other line as it was, writes the result to a temporary file in the same folder,
// flushes it to the disk and renames it over the old file. A crash or a full disk therefore
// leaves either the old or the new file, never a mixture.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/posix/settings_text_posix.h"
#include "platform/posix/syscall_hooks.h"
#include "platform/posix/user_dirs_posix.h"
#include "platform/settings_store.h"

namespace orvane::platform {
namespace {

using posix::Syscalls;

constexpr unsigned kFolderMode = 0700;

// The folder below which key paths live, or empty when unknown.
std::string RootFolder(const SettingsRoot& root) {
  switch (root.kind) {
    case SettingsRoot::Kind::kCurrentUser: {
      std::string config = posix::XdgBaseFolder("XDG_CONFIG_HOME", ".config");
      if (config.empty()) return {};
      if (config.back() != '/') config += '/';
      return config + "orvane";
    }
    case SettingsRoot::Kind::kFolder:
      return root.folder;
    case SettingsRoot::Kind::kNone:
      break;
  }
  return {};
}

// Splits a key path at backslashes. Empty parts, "." and "..", and parts holding '/' or NUL
// would leave the root or name no file; such paths are refused (empty result).
std::vector<std::string> KeyParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." ||
        part.find_first_of(std::string("/\0", 2)) != std::string::npos)
      return {};
    parts.push_back(std::move(part));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

struct KeyFile {
  std::string folder;  // folder holding the file
  std::string file;    // full path of the file
};

std::optional<KeyFile> LocateKey(const SettingsRoot& root, const std::string& path) {
  std::string folder = RootFolder(root);
  std::vector<std::string> parts = KeyParts(path);
  if (folder.empty() || parts.empty()) return std::nullopt;
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder += "/" + parts[i];
  return KeyFile{folder, folder + "/" + parts.back() + ".conf"};
}

// ---- text form ----

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendQuoted(std::string* out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  *out += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': *out += "\\\\"; break;
      case '"': *out += "\\\""; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          *out += "\\x";
          *out += kHex[c >> 4];
          *out += kHex[c & 15];
        } else {
          *out += ch;
        }
    }
  }
  *out += '"';
}

void AppendBytes(std::string* out, const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (i) *out += ' ';
    *out += kHex[c >> 4];
    *out += kHex[c & 15];
  }
}

void AppendLittleEndian(std::string* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t ReadLittleEndian(const std::string& data) {
  std::uint64_t v = 0;
  for (size_t i = data.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(data[i]);
  return v;
}

// The line that holds one value.
std::string FormatValue(const StoreValue& value) {
  std::string line;
  AppendQuoted(&line, value.name);
  line += " = ";
  if (value.type == kStoreDword && value.data.size() == 4) {
    line += "dword:" + std::to_string(ReadLittleEndian(value.data));
  } else if (value.type == kStoreQword && value.data.size() == 8) {
    line += "qword:" + std::to_string(ReadLittleEndian(value.data));
  } else if (value.type == kStoreSz && !value.data.empty() && value.data.back() == '\0') {
    line += "sz:";
    AppendQuoted(&line, value.data.substr(0, value.data.size() - 1));
  } else if (value.type == kStoreBinary) {
    line += "binary:";
    AppendBytes(&line, value.data);
  } else {  // other types, and the four above when their bytes do not fit the short form
    line += "hex(" + std::to_string(value.type) + "):";
    AppendBytes(&line, value.data);
  }
  return line;
}

// A cursor over one line; every Parse* returns false on anything unexpected.
class LineParser {
 public:
  explicit LineParser(const std::string& line) : s_(line) {}

  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ == s_.size();
  }
  bool Take(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool TakeWord(const char* word) {
    size_t n = std::strlen(word);
    if (s_.compare(pos_, n, word) != 0) return false;
    pos_ += n;
    return true;
  }

  bool ParseQuoted(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (pos_ >= s_.size()) return false;
      char e = s_[pos_++];
      switch (e) {
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'x': {
          if (pos_ + 2 > s_.size()) return false;
          int hi = HexDigit(s_[pos_]), lo = HexDigit(s_[pos_ + 1]);
          if (hi < 0 || lo < 0) return false;
          *out += static_cast<char>(hi * 16 + lo);
          pos_ += 2;
          break;
        }
        default:
          return false;
      }
    }
    return false;  // no closing quote
  }

  // Decimal, or hexadecimal after "0x"; no sign; must fit below or at `max`.
  bool ParseNumber(std::uint64_t max, std::uint64_t* out) {
    unsigned base = 10;
    if (s_.compare(pos_, 2, "0x") == 0 || s_.compare(pos_, 2, "0X") == 0) {
      base = 16;
      pos_ += 2;
    }
    std::uint64_t v = 0;
    size_t digits = 0;
    while (pos_ < s_.size()) {
      int d = HexDigit(s_[pos_]);
      if (d < 0 || static_cast<unsigned>(d) >= base) break;
      if (v > (max - static_cast<unsigned>(d)) / base) return false;  // too large
      v = v * base + static_cast<unsigned>(d);
      ++pos_;
      ++digits;
    }
    *out = v;
    return digits > 0;
  }

  // Pairs of hexadecimal digits separated by blanks, up to the end of the line.
  bool ParseBytes(std::string* out) {
    out->clear();
    while (!AtEnd()) {
      if (!out->empty() && s_[pos_ - 1] != ' ' && s_[pos_ - 1] != '\t') return false;
      if (pos_ + 2 > s_.size()) return false;
      int hi = HexDigit(s_[pos_]), lo = HexDigit(s_[pos_ + 1]);
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      pos_ += 2;
    }
    return true;
  }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

bool IsComment(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  return i == std::string::npos || line[i] == '#' || line[i] == ';';
}

// Parses a value line; false for comments and for anything that is not a valid value.
bool ParseValue(const std::string& line, StoreValue* value) {
  if (IsComment(line)) return false;
  LineParser p(line);
  p.SkipBlanks();
  if (!p.ParseQuoted(&value->name)) return false;
  p.SkipBlanks();
  if (!p.Take('=')) return false;
  p.SkipBlanks();
  value->data.clear();
  std::uint64_t n = 0;
  if (p.TakeWord("dword:")) {
    if (!p.ParseNumber(0xFFFFFFFFu, &n)) return false;
    value->type = kStoreDword;
    AppendLittleEndian(&value->data, n, 4);
  } else if (p.TakeWord("qword:")) {
    if (!p.ParseNumber(~std::uint64_t{0}, &n)) return false;
    value->type = kStoreQword;
    AppendLittleEndian(&value->data, n, 8);
  } else if (p.TakeWord("sz:")) {
    if (!p.ParseQuoted(&value->data)) return false;
    value->type = kStoreSz;
    value->data += '\0';
  } else if (p.TakeWord("binary:")) {
    value->type = kStoreBinary;
    return p.ParseBytes(&value->data);
  } else if (p.TakeWord("hex(")) {
    if (!p.ParseNumber(0xFFFFFFFFu, &n) || !p.Take(')') || !p.Take(':')) return false;
    value->type = static_cast<std::uint32_t>(n);
    return p.ParseBytes(&value->data);
  } else {
    return false;
  }
  return p.AtEnd();
}

// ---- file access ----

// Reads a whole file. Returns false when it cannot be read; *missing tells a file that does not
// exist apart from one that cannot be read.
bool ReadWholeFile(const std::string& path, std::string* text, bool* missing) {
  *missing = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  text->clear();
  char buf[16384];
  bool ok = true;
  for (;;) {
    ssize_t n = Syscalls().read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // edited on another system
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = Syscalls().write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes `text` to a new temporary file beside `path`, flushes it and renames it over `path`.
bool ReplaceFileAtomically(const std::string& folder, const std::string& path,
                           const std::string& text) {
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600: settings are the user's own
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && Syscalls().fsync(fd) == 0;
  ok = Syscalls().close(fd) == 0 && ok;
  if (ok) ok = Syscalls().rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here no longer risks the contents.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace

bool ReadSettingsKey(const SettingsRoot& root, const std::string& path,
                     std::vector<StoreValue>* values) {
  values->clear();
  std::optional<KeyFile> key = LocateKey(root, path);
  if (!key) return false;
  std::string text;
  bool missing = false;
  if (!ReadWholeFile(key->file, &text, &missing)) return false;
  *values = posix::ParseSettingsText(text);
  return true;
}

std::vector<StoreValue> posix::ParseSettingsText(const std::string& text) {
  std::vector<StoreValue> values;
  for (const std::string& line : SplitLines(text)) {
    StoreValue value;
    if (ParseValue(line, &value)) values.push_back(std::move(value));
  }
  return values;
}

std::string posix::FormatSettingsLine(const StoreValue& value) { return FormatValue(value); }

namespace {

// Holds an exclusive lock on a folder, so that two processes that update the same settings file
// at once do not lose each other's values between reading and replacing it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// A settings file that is a symbolic link (kept elsewhere by the user) is replaced at its
// target, so the link stays.
void FollowLink(KeyFile* key) {
  struct stat st;
  if (lstat(key->file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  char* target = realpath(key->file.c_str(), nullptr);
  if (!target) return;  // a dangling link is replaced by the file itself
  key->file = target;
  std::free(target);
  key->folder = key->file.substr(0, key->file.find_last_of('/'));
  if (key->folder.empty()) key->folder = "/";
}

}  // namespace

bool WriteSettingsKey(const SettingsRoot& root, const std::string& path,
                      const std::vector<StoreValue>& values) {
  std::optional<KeyFile> key = LocateKey(root, path);
  if (!key || !posix::MakeFolders(key->folder, kFolderMode)) return false;
  FolderLock lock(key->folder);
  FollowLink(&*key);
  std::string text;
  bool missing = false;
  std::vector<std::string> lines;
  if (ReadWholeFile(key->file, &text, &missing)) {
    lines = SplitLines(text);
  } else if (missing) {
    std::string shown = path;  // a comment line: no control character may end it early
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    lines.push_back("# Orvane settings, key " + shown + ".");
  } else {
    return false;  // an existing file we cannot read must not be replaced
  }

  // Only the last of equal names counts.
  std::vector<const StoreValue*> unique;
  for (size_t i = 0; i < values.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < values.size() && !later; ++j) later = values[j].name == values[i].name;
    if (!later) unique.push_back(&values[i]);
  }
  // Every line of a value written now takes the new text; the rest stays as it was.
  std::vector<bool> written(unique.size(), false);
  for (std::string& line : lines) {
    StoreValue old;
    if (!ParseValue(line, &old)) continue;
    for (size_t i = 0; i < unique.size(); ++i) {
      if (unique[i]->name == old.name) {
        line = FormatValue(*unique[i]);
        written[i] = true;
        break;
      }
    }
  }
  for (size_t i = 0; i < unique.size(); ++i)
    if (!written[i]) lines.push_back(FormatValue(*unique[i]));

  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return ReplaceFileAtomically(key->folder, key->file, out);
}

bool DeleteSettingsKey(const SettingsRoot& root, const std::string& path) {
  std::optional<KeyFile> key = LocateKey(root, path);
  if (!key) return false;
  if (unlink(key->file.c_str()) != 0 && errno != ENOENT) return false;
  // Subkeys live in the folder named like the key, without ".conf".
  std::error_code ec;
  std::filesystem::remove_all(key->file.substr(0, key->file.size() - 5), ec);
  return !ec;
}

}  // namespace orvane::platform
