// The field lists of records: each record names its properties, in order,
// with the members that hold them. No Node-API here, so that the native
// records of the counters can declare their fields where they are defined.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

namespace fields {

// One property of a record: its JavaScript name and the member holding it.
template <class Record, class T>
struct Field {
  std::string_view name;
  T Record::*member;
};

template <class Record, class T>
constexpr Field<Record, T> field(std::string_view name, T Record::*member) {
  return {name, member};
}

// A record is a type that lists its fields.
template <class T>
concept Record = requires { T::fields(); };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace fields
