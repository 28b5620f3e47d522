// The counters record as a tape: every number of the record, in the order
// of its fields, in one array of doubles, and every text in one list, so that
// the record crosses into JavaScript in a handful of Node-API calls and is
// built there (lib/counters-tape.js) from object literals V8 makes quickly.
// Built one property at a time through Node-API, a record of some 700
// figures took longer than reading the kernel files it came from.
//
// The layout, a JSON text made from the same field lists, tells the reader
// what each position holds:
//
//   C++ member                     layout                   tape
//   double                         "number"                 the number
//   bool                           "boolean"                1 or 0
//   std::string                    "string"                 the text
//   std::optional<double>          {"optional":"number"}    the number, NaN when absent
//   std::optional<bool>            {"optional":"boolean"}   1 or 0, NaN when absent
//   std::optional<std::string>     {"optional":"string"}    the text, null when absent
//   std::optional<T>, T any other  {"optional":T}           1 then T, or 0
//   std::vector<T>                 {"list":T}               the count, then each T
//   Entries                        "entries"                the count, then name and number each
//   a record                       {"record":[[name,T],..]} each field in order
//
// An optional field that is absent is left off its object; an optional value
// that is not a field (the control group inside its group) is null. No figure
// of the kernel's is NaN, so NaN is free to mark an absent number.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "record.h"

namespace system_info_counters {

struct Tape {
  std::vector<double> numbers;
  std::vector<const std::string*> strings;  // nullptr: an absent text (null)
};

template <class T>
concept TapeRecord = requires { T::fields(); typename T::CountersRecord; };

namespace tape {

inline constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();

inline void put(Tape& t, double v) { t.numbers.push_back(v); }
inline void put(Tape& t, bool v) { t.numbers.push_back(v ? 1 : 0); }
inline void put(Tape& t, const std::string& s) { t.strings.push_back(&s); }
inline void put(Tape& t, const std::optional<double>& v) { t.numbers.push_back(v ? *v : kAbsent); }
inline void put(Tape& t, const std::optional<bool>& v) {
  t.numbers.push_back(v ? (*v ? 1 : 0) : kAbsent);
}
inline void put(Tape& t, const std::optional<std::string>& v) {
  t.strings.push_back(v ? &*v : nullptr);
}

inline void put(Tape& t, const Entries& m) {
  t.numbers.push_back(static_cast<double>(m.entries.size()));
  for (const auto& [name, value] : m.entries) {
    t.strings.push_back(&name);
    t.numbers.push_back(value);
  }
}

template <class T>
void put(Tape& t, const std::vector<T>& list);
template <class T>
void put(Tape& t, const std::optional<T>& value);
template <TapeRecord R>
void put(Tape& t, const R& record);

template <class T>
void put(Tape& t, const std::vector<T>& list) {
  t.numbers.push_back(static_cast<double>(list.size()));
  for (const T& element : list) put(t, element);
}

template <class T>
void put(Tape& t, const std::optional<T>& value) {
  t.numbers.push_back(value ? 1 : 0);
  if (value) put(t, *value);
}

template <TapeRecord R>
void put(Tape& t, const R& record) {
  std::apply([&](const auto&... f) { (put(t, record.*(f.member)), ...); }, R::fields());
}

// The layout of a type, appended to `out`.
template <class T>
struct Layout;

template <>
struct Layout<double> {
  static void add(std::string& out) { out += "\"number\""; }
};
template <>
struct Layout<bool> {
  static void add(std::string& out) { out += "\"boolean\""; }
};
template <>
struct Layout<std::string> {
  static void add(std::string& out) { out += "\"string\""; }
};
template <>
struct Layout<Entries> {
  static void add(std::string& out) { out += "\"entries\""; }
};
// {"<kind>":<the layout of T>}
template <class T>
void wrapped(std::string& out, const char* kind) {
  out += "{\"";
  out += kind;
  out += "\":";
  Layout<T>::add(out);
  out += '}';
}
template <class T>
struct Layout<std::optional<T>> {
  static void add(std::string& out) { wrapped<T>(out, "optional"); }
};
template <class T>
struct Layout<std::vector<T>> {
  static void add(std::string& out) { wrapped<T>(out, "list"); }
};
// ["<name>",<the layout of its member>]
template <class R, class T>
void add_field(std::string& out, const fields::Field<R, T>& field) {
  // Field names are identifiers of ours: nothing in them to escape.
  out += "[\"";
  out += field.name;
  out += "\",";
  Layout<T>::add(out);
  out += ']';
}
template <TapeRecord R>
struct Layout<R> {
  static void add(std::string& out) {
    out += "{\"record\":[";
    bool first = true;
    std::apply(
        [&](const auto&... f) {
          ((out += first ? "" : ",", first = false, add_field(out, f)), ...);
        },
        R::fields());
    out += "]}";
  }
};

}  // namespace tape

// The tape of a record, and the layout of its type.
template <TapeRecord R>
Tape tape_of(const R& record) {
  Tape t;
  tape::put(t, record);
  return t;
}

template <class T>
std::string layout_of() {
  std::string out;
  tape::Layout<T>::add(out);
  return out;
}

}  // namespace system_info_counters
