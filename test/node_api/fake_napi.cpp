/*
 * Implements Node-API functions in memory, so that addon code can run without a JavaScript engine.
 * Values live in an arena owned by one static Host, and a napi_value is a plain pointer into it
 * that is good until the next reset. Each napi_ function first goes through enter, which logs and
 * counts the call and may return an injected status before any other work is done. A test
 * therefore resets, makes its values, sets its failures, runs the callback through call, and then
 * reads the pending exception, the counts and the log.
 */
#include "fake_napi.h"

#include <cmath>
#include <algorithm>
#include <cstring>

// A missing name gives nullptr, not an Undefined value; napi_get_named_property makes that
// conversion for the addon code.
napi_value napi_value__::get(const std::string& name) const {
  for (const auto& [key, value] : properties) {
    if (key == name) return value;
  }
  return nullptr;
}

std::vector<std::string> napi_value__::keys() const {
  std::vector<std::string> names;
  for (const auto& property : properties) names.push_back(property.first);
  return names;
}

struct napi_env__ {};
struct napi_callback_info__ {};

namespace fake {
namespace {

Host& state() {
  static Host h;
  return h;
}

napi_env__ the_env;
napi_callback_info__ the_info;

// A name already present is overwritten where it stands, so keys() lists names in the order they
// were first set and holds no duplicates.
void set(napi_value object, const std::string& name, napi_value value) {
  for (auto& property : object->properties) {
    if (property.first == name) {
      property.second = value;
      return;
    }
  }
  object->properties.emplace_back(name, value);
}

}  // namespace

// Assigning a new Host destroys the arena together with the pending, argument and receiver
// pointers into it, and drops the log, the failures and the on_call hook. References got from
// host() still refer to the same object, but every napi_value made earlier dangles.
void reset() { state() = Host{}; }
Host& host() { return state(); }
napi_env env() { return &the_env; }

// There is one entry per function, so a second fail for the same name replaces the first. The n-th
// call is counted from the last reset, not from here: after two calls, nth = 1 no longer matches
// anything.
void fail(const std::string& function, int nth, napi_status status) {
  state().failures[function] = {nth, status};
}

napi_status enter(const char* function) {
  Host& h = state();
  // The hook runs before the call is logged and counted, so a hook that asks count() sees the
  // calls before this one only.
  if (h.on_call) h.on_call(function);
  h.calls.emplace_back(function);
  int n = ++h.counts[function];
  auto it = h.failures.find(function);
  // The match is exact, so just one call fails: with nth = 2, calls 1 and 3 return napi_ok. The
  // failed call is already in the log and the counts by then.
  if (it != h.failures.end() && it->second.first == n) return it->second.second;
  return napi_ok;
}

int count(const std::string& function) {
  auto it = state().counts.find(function);
  return it == state().counts.end() ? 0 : it->second;
}

napi_value make(Kind kind) {
  // Each value is allocated on its own, so growth of the arena vector moves only the owning
  // pointers and the napi_value handed out stays valid.
  auto value = std::make_unique<napi_value__>();
  value->kind = kind;
  state().arena.push_back(std::move(value));
  return state().arena.back().get();
}

napi_value number(double value) {
  napi_value v = make(Kind::Number);
  v->number = value;
  return v;
}

napi_value string(const std::string& text) {
  napi_value v = make(Kind::String);
  v->text = text;
  return v;
}

napi_value object() { return make(Kind::Object); }

// The callback info is an empty token; napi_get_cb_info takes the arguments and receiver from the
// host instead. The arguments must be made after the last reset. A pending exception is neither
// cleared nor checked here, so the caller looks at both the returned value and host().pending.
napi_value call(napi_callback callback, std::vector<napi_value> arguments) {
  state().arguments = std::move(arguments);
  state().receiver = make(Kind::Undefined);
  return callback(env(), &the_info);
}

}  // namespace fake

using fake::Kind;

extern "C" {

napi_status napi_create_function(napi_env, const char* utf8name, size_t length,
                                  napi_callback cb, void*, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  napi_value fn = fake::make(Kind::Function);
  // NAPI_AUTO_LENGTH marks a null-terminated name; any other length takes exactly that many bytes.
  fn->text = length == NAPI_AUTO_LENGTH ? std::string(utf8name) : std::string(utf8name, length);
  fn->callback = cb;
  *result = fn;
  return napi_ok;
}

napi_status napi_set_named_property(napi_env, napi_value object, const char* utf8name,
                                    napi_value value) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  fake::set(object, utf8name, value);
  return napi_ok;
}

napi_status napi_get_cb_info(napi_env, napi_callback_info, size_t* argc, napi_value* argv,
                             napi_value* this_arg, void** data) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  const auto& arguments = fake::host().arguments;
  // On entry *argc is the capacity of argv, on return the number of arguments passed. With
  // capacity 2 and one argument, argv[1] becomes Undefined and *argc 1; with three arguments, two
  // are copied and *argc becomes 3.
  if (argc) {
    for (size_t i = 0; i < *argc; ++i) {
      argv[i] = i < arguments.size() ? arguments[i] : fake::make(Kind::Undefined);
    }
    *argc = arguments.size();
  }
  if (this_arg) *this_arg = fake::host().receiver;
  if (data) *data = nullptr;
  return napi_ok;
}

napi_status napi_get_value_uint32(napi_env, napi_value value, uint32_t* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  if (value->kind != Kind::Number) return napi_number_expected;
  double d = value->number;
  // ECMAScript ToUint32: truncate, then modulo 2^32; NaN and infinities are 0.
  if (!std::isfinite(d)) {
    *result = 0;
  } else {
    // fmod keeps the sign of its operand, so a negative remainder is shifted up before the cast,
    // which is undefined for a negative value out of range. -1 becomes 4294967295, and
    // 4294967297.5 becomes 1.
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    *result = static_cast<uint32_t>(m);
  }
  return napi_ok;
}

napi_status napi_typeof(napi_env, napi_value value, napi_valuetype* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  switch (value->kind) {
    case Kind::Undefined: *result = napi_undefined; break;
    case Kind::Null: *result = napi_null; break;
    case Kind::Boolean: *result = napi_boolean; break;
    case Kind::Number: *result = napi_number; break;
    case Kind::String: *result = napi_string; break;
    case Kind::Symbol: *result = napi_symbol; break;
    case Kind::Function: *result = napi_function; break;
    case Kind::External: *result = napi_external; break;
    case Kind::BigInt: *result = napi_bigint; break;
    // Arrays, buffers, typed arrays and dates all report napi_object, so a caller needs
    // napi_is_array to tell an array from other objects.
    default: *result = napi_object; break;
  }
  return napi_ok;
}

napi_status napi_create_object(napi_env, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::make(Kind::Object);
  return napi_ok;
}

// The new slots hold nullptr, which stands for a hole; napi_get_element reads it as Undefined.
napi_status napi_create_array_with_length(napi_env, size_t length, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::make(Kind::Array);
  (*result)->elements.resize(length, nullptr);
  return napi_ok;
}

// The bytes are kept as doubles, which gives the alignment a Float64Array needs. The size is
// rounded up to whole doubles, so 20 bytes take 3, and they start at zero.
napi_status napi_create_arraybuffer(napi_env, size_t byte_length, void** data,
                                    napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::make(Kind::ArrayBuffer);
  (*result)->doubles.resize((byte_length + sizeof(double) - 1) / sizeof(double));
  // Points into the value's own vector, so the caller may write through it until the next reset.
  if (data) *data = (*result)->doubles.data();
  return napi_ok;
}

// Only the Float64Array of a whole buffer, the one kind the layer makes.
napi_status napi_create_typedarray(napi_env, napi_typedarray_type type, size_t length,
                                   napi_value arraybuffer, size_t byte_offset,
                                   napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  // The length counts doubles, not bytes. The elements are copied below rather than shared, so the
  // numbers must be in the buffer before this call.
  if (type != napi_float64_array || byte_offset != 0 || arraybuffer->kind != Kind::ArrayBuffer ||
      length > arraybuffer->doubles.size()) {
    return napi_invalid_arg;
  }
  *result = fake::make(Kind::Float64Array);
  (*result)->doubles.assign(arraybuffer->doubles.begin(),
                            arraybuffer->doubles.begin() + static_cast<std::ptrdiff_t>(length));
  return napi_ok;
}

napi_status napi_set_property(napi_env, napi_value object, napi_value key, napi_value value) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  if (key->kind != Kind::String) return napi_name_expected;
  fake::set(object, key->text, value);
  return napi_ok;
}

napi_status napi_set_element(napi_env, napi_value object, uint32_t index, napi_value value) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  // Setting index 3 of an empty array makes four slots, the first three of them holes.
  if (object->elements.size() <= index) object->elements.resize(index + 1, nullptr);
  object->elements[index] = value;
  return napi_ok;
}

napi_status napi_create_uint32(napi_env, uint32_t value, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::number(value);
  return napi_ok;
}

napi_status napi_create_double(napi_env, double value, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::number(value);
  return napi_ok;
}

napi_status napi_create_string_utf8(napi_env, const char* str, size_t length,
                                    napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::string(length == NAPI_AUTO_LENGTH ? std::string(str) : std::string(str, length));
  return napi_ok;
}

napi_status napi_create_date(napi_env, double time, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::make(Kind::Date);
  (*result)->number = time;
  return napi_ok;
}

// A new value is made each time, so nulls are to be compared by kind, not by pointer.
napi_status napi_get_null(napi_env, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::make(Kind::Null);
  return napi_ok;
}

// The result is an ordinary Object without a "name" property. The message is set before the code,
// which fixes the order that keys() reports, and a null code leaves that property off.
napi_status napi_create_error(napi_env, napi_value code, napi_value msg, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  napi_value error = fake::make(Kind::Object);
  fake::set(error, "message", msg);
  if (code) fake::set(error, "code", code);
  *result = error;
  return napi_ok;
}

napi_status napi_throw(napi_env, napi_value error) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  fake::host().pending = error;
  return napi_ok;
}

napi_status napi_is_exception_pending(napi_env, bool* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::host().pending != nullptr;
  return napi_ok;
}

// Taking the exception also clears it, so a caller that wants it to stay pending has to throw it
// again. With nothing pending the result is Undefined and the status still napi_ok.
napi_status napi_get_and_clear_last_exception(napi_env, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  napi_value pending = fake::host().pending;
  *result = pending ? pending : fake::make(Kind::Undefined);
  fake::host().pending = nullptr;
  return napi_ok;
}

napi_status napi_define_properties(napi_env, napi_value object, size_t property_count,
                                   const napi_property_descriptor* properties) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  for (size_t i = 0; i < property_count; ++i) {
    // Only descriptors with a utf8name and a plain value are accepted. One that lacks either stops
    // the loop, and the properties before it stay set.
    if (!properties[i].utf8name || !properties[i].value) return napi_invalid_arg;
    fake::set(object, properties[i].utf8name, properties[i].value);
  }
  return napi_ok;
}

// A Boolean keeps its value in the number field, as 1 or 0.
napi_status napi_get_boolean(napi_env, bool value, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = fake::make(Kind::Boolean);
  (*result)->number = value ? 1 : 0;
  return napi_ok;
}

napi_status napi_is_array(napi_env, napi_value value, bool* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = value->kind == Kind::Array;
  return napi_ok;
}

napi_status napi_get_array_length(napi_env, napi_value value, uint32_t* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  if (value->kind != Kind::Array) return napi_array_expected;
  *result = static_cast<uint32_t>(value->elements.size());
  return napi_ok;
}

// An index past the end and a hole both give Undefined with napi_ok, not an error.
napi_status napi_get_element(napi_env, napi_value object, uint32_t index, napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  *result = index < object->elements.size() && object->elements[index]
                ? object->elements[index]
                : fake::make(Kind::Undefined);
  return napi_ok;
}

napi_status napi_get_named_property(napi_env, napi_value object, const char* utf8name,
                                    napi_value* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  napi_value found = object->get(utf8name);
  *result = found ? found : fake::make(Kind::Undefined);
  return napi_ok;
}

napi_status napi_get_value_double(napi_env, napi_value value, double* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  // Nothing is converted: the string "5" gives napi_number_expected and leaves *result untouched,
  // while NaN passes as a Number.
  if (value->kind != Kind::Number) return napi_number_expected;
  *result = value->number;
  return napi_ok;
}

// Copies at most bufsize - 1 bytes and a terminator, as Node-API does.
napi_status napi_get_value_string_utf8(napi_env, napi_value value, char* buf, size_t bufsize,
                                       size_t* result) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  if (value->kind != Kind::String) return napi_string_expected;
  // With a buffer of 64, a text of 100 bytes is cut to 63 and the result is 63, the same as for a
  // text of exactly 63 bytes. The cut counts bytes, so it can split a multibyte character.
  size_t n = bufsize == 0 ? 0 : std::min(bufsize - 1, value->text.size());
  if (bufsize > 0) {
    std::memcpy(buf, value->text.data(), n);
    buf[n] = '\0';
  }
  if (result) *result = n;
  return napi_ok;
}

// The thrown object's "name" tells a TypeError from a RangeError.
static napi_status throw_named(const char* name, const char* code, const char* msg) {
  napi_value error = fake::make(Kind::Object);
  // The values are made directly rather than through napi_create_string_utf8, so the log gains
  // just the one throw call and a failure set for string creation does not reach this path.
  fake::set(error, "name", fake::string(name));
  fake::set(error, "message", fake::string(msg));
  if (code) fake::set(error, "code", fake::string(code));
  fake::host().pending = error;
  return napi_ok;
}

napi_status napi_throw_type_error(napi_env, const char* code, const char* msg) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  return throw_named("TypeError", code, msg);
}

napi_status napi_throw_range_error(napi_env, const char* code, const char* msg) {
  if (napi_status s = fake::enter(__func__); s != napi_ok) return s;
  return throw_named("RangeError", code, msg);
}

}  // extern "C"
