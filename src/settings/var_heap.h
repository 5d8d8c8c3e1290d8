// Setting variables and the heaps that hold them.
//
// Every setting is a named, typed value held as text. A VarHeap maps names to values, may fall
// back to a parent heap for names it lacks, and can be loaded from and saved to a key of the
// settings store. Three heaps are chained at run time: the global defaults (the catalogue, never
// changed), the current settings of a viewer (loaded from the store, parent: the defaults) and
// short-lived working copies (parent: the current settings) that are merged back when done.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace orvane::settings {

// How a value's text is to be read, and which store type it is saved as.
enum class VarType : std::int32_t {
  QWord = 0,   // unsigned 64-bit decimal; stored as a 64-bit number
  DWord = 1,   // unsigned 32-bit decimal; stored as a 32-bit number
  String = 2,  // the text itself; stored as text
  Binary = 3,  // bytes as "hh " groups (see BinaryText); stored as raw bytes
  Unset = 4,   // empty; the state of a new value; never stored
};

// An anonymous value: a type and its text.
struct VarAnon {
  VarType type = VarType::Unset;
  std::string value;

  VarAnon() = default;
  VarAnon(VarType t, std::string v) : type(t), value(std::move(v)) {}
  // "VarAnon (val='<text>', type=<code>)"
  std::string DebugText() const;
};

// A value with its name.
struct VarNamed : VarAnon {
  std::string name;

  VarNamed() = default;
  VarNamed(std::string n, VarAnon v) : VarAnon(std::move(v)), name(std::move(n)) {}
  // "VarNamed (name='<name>', <VarAnon text>)"
  std::string DebugText() const;
};

// An ordered, locked map from name to value, with an optional parent to fall back to and an
// optional location in the settings store. `Anon` is the stored value class (VarAnon or
// VarAnonExt), `Named` the same with its name (VarNamed or VarNamedExt).
//
// Every operation holds the heap's lock for its whole duration; the lock is recursive, so an
// operation may call others on the same heap. Values are handed out as copies: nothing outside
// the heap points into it. A heap must outlive every heap that names it as parent.
template <class Anon, class Named>
class VarHeap {
 public:
  VarHeap() = default;
  // Copies entries, parent and store location; the copy has a lock of its own.
  VarHeap(const VarHeap& other);
  VarHeap& operator=(const VarHeap& other);

  // ---- reading; a name found nowhere in the chain reads as an Unset value ----

  // The value of a name: this heap's own, else the parent's (asked with this lock still held).
  Anon Get(const std::string& name) const;
  // The text of Get read as a number (ParseInt32 / ParseInt64).
  std::int32_t GetInt(const std::string& name) const;
  std::int64_t GetInt64(const std::string& name) const;
  std::string GetString(const std::string& name) const;
  // The text of Get decoded from the Binary form (DecodeBinaryText).
  std::vector<std::uint8_t> GetBinary(const std::string& name) const;

  // This heap's own names in ascending byte order (the parent is not visited); nullopt at the end.
  std::optional<std::string> FirstName() const;
  std::optional<std::string> NextName(const std::string& name) const;
  // Copies of all own entries, in name order.
  std::vector<Named> AllVariables() const;

  // ---- writing; each creates the name in this heap when it is missing here, even when a parent
  // holds it. The parent is never written. ----

  void SetInt(const std::string& name, std::uint32_t v);    // DWord, "%u"
  void SetInt64(const std::string& name, std::uint64_t v);  // QWord, 64-bit "%u"
  void SetString(const std::string& name, const std::string& text);
  void SetBinary(const std::string& name, const void* bytes, std::size_t count);
  // Replaces only the text; the type stays (a new variable stays Unset).
  void SetText(const std::string& name, const std::string& text);
  // SetText for this run only (a "?_Name=value" option). When this heap held no value of that
  // name with a type (none was stored), SaveToRegistry leaves the name out for as long as it
  // holds this text, even after a setter has given it a type; a save of another text ends that.
  void SetTextForRun(const std::string& name, const std::string& text);
  // Replaces only the type; the text stays.
  void SetType(const std::string& name, VarType type);
  // Puts the whole value (with its attributes on the extended heap) under the name.
  void Set(const std::string& name, const Anon& value);
  // Removes all own entries (and what SetTextForRun kept out of the store).
  void Clear();
  // Sets every entry of `other` here, in name order; entries `other` lacks are kept. Parents
  // and store locations of both heaps stay as they are.
  void Merge(const VarHeap& other);

  // ---- configuration ----

  void SetParent(const VarHeap* parent);
  void SetRegistryLocation(const platform::SettingsRoot& root, const std::string& path);

  // ---- persistence ----

  // Clears the heap and fills it with the values of the store key. Store values of a type other
  // than the four the settings use are skipped; so are 32- and 64-bit numbers of the wrong size.
  // For a name the parent chain gives a range ("min" and "max" attributes), a number outside it
  // loads as the nearest end and a value that is no number is skipped.
  // False, with the heap empty, when the key cannot be read.
  bool LoadFromRegistry();
  // Writes every own variable that is set and whose name does not begin with "_" into the store
  // key. Values already in the key and not in the heap are kept. False when the key cannot be
  // created or written.
  bool SaveToRegistry() const;

  // "<class name> (<entry>, <entry>, ...)" with the entries' debug texts in name order.
  std::string DebugText() const;

 private:
  using Guard = std::lock_guard<std::recursive_mutex>;

  // The value of `name` in this heap or, failing that, up the parent chain (each heap's lock
  // held while its parent is asked); null when no heap has it. `visit` is called with the
  // found value while its heap is locked.
  template <class Visit>
  bool Find(const std::string& name, Visit&& visit) const;

  // Lock order: a heap's lock_ is taken before its parent's, never after. No other lock is taken
  // while lock_ is held, except the settings store's own inside Load/Save.
  mutable std::recursive_mutex lock_;
  std::map<std::string, Anon> entries_;  // guarded by lock_; ordered by byte-wise comparison
  // Names SetTextForRun keeps out of the store, with the text they were given; guarded by
  // lock_ (SaveToRegistry, const, drops a name once it saves another text for it).
  mutable std::map<std::string, std::string> runOnly_;
  const VarHeap* parent_ = nullptr;      // guarded by lock_; not owned
  platform::SettingsRoot root_;          // guarded by lock_
  std::string path_;                     // guarded by lock_
};

// A value with its attributes: a plain heap holding "min", "max", "gran", "dispvalorder" and
// "validlist" (see the catalogue).
struct VarAnonExt : VarAnon {
  VarHeap<VarAnon, VarNamed> attributes;

  VarAnonExt() = default;
  VarAnonExt(VarType t, std::string v) : VarAnon(t, std::move(v)) {}
  explicit VarAnonExt(VarAnon v) : VarAnon(std::move(v)) {}
  // A value's text fitted to the range of this value's "min" and "max" attributes (see
  // ClampNumberText): the nearest number of the range, or nullopt for a text that is no number.
  // Without both attributes, the text as it is.
  std::optional<std::string> FitToRange(const std::string& text) const;
  // "VarAnonExt (<VarAnon text>, <attribute heap text>)"
  std::string DebugText() const;
};

// A value with its attributes and its name.
struct VarNamedExt : VarAnonExt {
  std::string name;

  VarNamedExt() = default;
  VarNamedExt(std::string n, VarAnonExt v) : VarAnonExt(std::move(v)), name(std::move(n)) {}
  // "VarNamedExt (name='<name>', <VarAnonExt text>)"
  std::string DebugText() const;
};

// The plain heap (program information, attributes) and the extended heap (settings).
using PlainHeap = VarHeap<VarAnon, VarNamed>;
using SettingsHeap = VarHeap<VarAnonExt, VarNamedExt>;

extern template class VarHeap<VarAnon, VarNamed>;
extern template class VarHeap<VarAnonExt, VarNamedExt>;

}  // namespace orvane::settings
