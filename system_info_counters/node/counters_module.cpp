/*
 * Carries a readCounters call from JavaScript to the gathering code and its result back.
 * read_counters_callback passes the live machine to read_counters_with, which parses the arguments
 * into a Request, reads the counters, flattens them to a tape and converts that to a pair of
 * arrays. Failures travel as values, an Error for a Node-API call that did not succeed and an
 * Invalid for an argument that breaks the rules, until read_counters_with throws them. The other
 * exports describe the interface: the record's layout, two lists of groups and the names of the
 * options.
 */
#include "counters_module.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>
#include <string_view>

#include "convert.h"
#include "module.h"
#include "tape.h"

namespace system_info_counters {

using system_info_node::Error;
using system_info_node::Result;
using system_info_node::status_of;

// The tape of a record as JavaScript values: [numbers, texts], a
// Float64Array holding the numbers and an Array of the texts (null for an
// absent one).
Result<napi_value> to_js(napi_env env, const Tape& tape) {
  const std::size_t bytes = tape.numbers.size() * sizeof(double);
  void* data = nullptr;
  napi_value buffer;
  napi_status status = napi_create_arraybuffer(env, bytes, &data, &buffer);
  if (status != napi_ok) return Error{status_of(status), "Failed to create the counters' numbers"};
  // The copy is skipped for an empty tape, where the vector's data() may be null, a pointer memcpy
  // does not accept.
  if (bytes > 0) std::memcpy(data, tape.numbers.data(), bytes);
  napi_value numbers;
  // The length is counted in elements, not bytes: three numbers take a buffer of 24 bytes and a
  // length of 3.
  status = napi_create_typedarray(env, napi_float64_array, tape.numbers.size(), buffer, 0, &numbers);
  if (status != napi_ok) return Error{status_of(status), "Failed to create the counters' numbers"};

  napi_value texts;
  status = napi_create_array_with_length(env, tape.strings.size(), &texts);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Array"};
  // Fetched at the first absent text and reused for later ones; a tape without absent texts never
  // asks for it.
  napi_value null = nullptr;
  for (std::size_t i = 0; i < tape.strings.size(); ++i) {
    napi_value text;
    if (const std::string* s = tape.strings[i]) {
      Result<napi_value> made = system_info_node::to_js(env, *s);
      if (!made) return made;
      text = *made;
    } else {
      if (null == nullptr) {
        status = napi_get_null(env, &null);
        if (status != napi_ok) return Error{status_of(status), "Failed to convert null into a JavaScript value"};
      }
      text = null;
    }
    status = napi_set_element(env, texts, static_cast<std::uint32_t>(i), text);
    if (status != napi_ok) {
      return Error{status_of(status), "Failed to set element with index `" + std::to_string(i) + "`"};
    }
  }

  napi_value pair;
  status = napi_create_array_with_length(env, 2, &pair);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Array"};
  status = napi_set_element(env, pair, 0, numbers);
  if (status == napi_ok) status = napi_set_element(env, pair, 1, texts);
  if (status != napi_ok) return Error{status_of(status), "Failed to set the counters' tape"};
  return pair;
}

// The layout is built on the first call and kept. Initialisation of a local static is thread-safe,
// so first calls on several threads still build it once.
const std::string& counters_layout() {
  static const std::string layout = layout_of<Counters>();
  return layout;
}

namespace {

// "cpu, memory, ...": the groups, for the messages that name them.
const std::string& valid_groups() {
  static const std::string text = [] {
    std::string out;
    for (std::string_view name : kGroupNames) {
      if (!out.empty()) out += ", ";
      out += name;
    }
    return out;
  }();
  return text;
}

// Group names are short; a longer text is read this far, enough to quote it.
constexpr std::size_t kNameBuffer = 64;

Error failed(napi_status status, std::string reason) {
  return Error{status_of(status), std::move(reason)};
}

// Stops at the first element that is not a group name, so a single message is reported. An empty
// array is valid and gives a Groups to which nothing was added.
std::variant<Groups, Error, Invalid> read_groups(napi_env env, napi_value list) {
  bool is_array = false;
  napi_status status = napi_is_array(env, list, &is_array);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
  if (!is_array) {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                   "readCounters: groups must be an array of group names (" +
                       valid_groups() + ")"};
  }
  std::uint32_t length = 0;
  status = napi_get_array_length(env, list, &length);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
  Groups groups;
  for (std::uint32_t i = 0; i < length; ++i) {
    napi_value element;
    status = napi_get_element(env, list, i, &element);
    if (status != napi_ok) return failed(status, "Failed to read the groups");
    napi_valuetype type;
    status = napi_typeof(env, element, &type);
    if (status != napi_ok) return failed(status, "Failed to read the groups");
    // Describes an element that is not a string; a string that names no group replaces this with
    // its own quoted text below.
    std::string name = "a value of type " + std::string(system_info_node::type_name(type));
    if (type == napi_string) {
      char buffer[kNameBuffer];
      std::size_t size = 0;
      // Node-API copies at most 63 bytes plus a terminator into the buffer and sets size to the
      // bytes copied, so a longer text is cut without an error. kNameBuffer must therefore exceed
      // the longest group name, or that name could not match.
      status = napi_get_value_string_utf8(env, element, buffer, sizeof buffer, &size);
      if (status != napi_ok) return failed(status, "Failed to read the groups");
      if (std::optional<Group> g = group_named(std::string_view(buffer, size))) {
        groups.add(*g);
        continue;
      }
      // Appended piece by piece: g++ 12 warns (-Wrestrict) of a concatenation
      // it inlines here, where nothing overlaps.
      name.assign(1, '"');
      name.append(buffer, size);
      // A size of 63 fills the buffer (63 + 1 == 64), so the text may have gone on and the quote
      // ends in dots; a size of 5 gets a plain closing quote.
      name.append(size + 1 == sizeof buffer ? "...\"" : "\"");
    }
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_VALUE",
                   "readCounters: " + name + " is not a group; the groups are " +
                       valid_groups()};
  }
  return groups;
}

// The largest timeout taken: about 24 days, the longest a Node.js timer
// waits.
constexpr double kMaxTimeout = 2147483647;

// A property of the options object: its value and type.
struct Property {
  napi_value value = nullptr;
  napi_valuetype type = napi_undefined;
};

// A property the object lacks comes back as undefined, not as an error, and the callers take that
// as an option left out. The read can run JavaScript, such as a getter that throws, so it can fail
// on a valid object; the type is asked for after a successful read.
std::variant<Property, Error> property(napi_env env, napi_value object, const char* name) {
  Property p;
  napi_status status = napi_get_named_property(env, object, name, &p.value);
  if (status == napi_ok) status = napi_typeof(env, p.value, &p.type);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  return p;
}

// Texts are read in full: paths and names of the machine, bounded by the
// kernel's own limits (PATH_MAX), so a longer one is refused.
constexpr std::size_t kMaxText = 4096;

// Works in two calls: the first, without a buffer, gives the length in UTF-8 bytes, so the limit
// is checked before anything that long is allocated; the second copies. The limit counts bytes,
// not characters: 4096 pass, 4097 are refused.
std::variant<std::string, Error, Invalid> text_of(napi_env env, napi_value value, const char* what) {
  std::size_t size = 0;
  napi_status status = napi_get_value_string_utf8(env, value, nullptr, 0, &size);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  if (size > kMaxText) {
    return Invalid{Invalid::Kind::range, "ERR_OUT_OF_RANGE",
                   std::string("readCounters: ") + what + " is longer than 4096 bytes"};
  }
  std::string out(size, '\0');
  // The capacity counts the terminator, which lands on the null that std::string keeps after its
  // last character. With a capacity of size alone, the last byte would be cut off.
  status = napi_get_value_string_utf8(env, value, out.data(), size + 1, &size);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  out.resize(size);
  return out;
}

// options[name]: an array of texts, sorted; left as it is when undefined.
std::optional<std::variant<Error, Invalid>> read_names(napi_env env, napi_value object,
                                                       const char* name,
                                                       std::vector<std::string>& out) {
  auto p = property(env, object, name);
  if (auto* error = std::get_if<Error>(&p)) return *error;
  const Property& list = std::get<Property>(p);
  // An option set to undefined is treated like one left out. A null is not, and fails the array
  // check below.
  if (list.type == napi_undefined) return std::nullopt;
  const std::string what = std::string("options.") + name;
  bool is_array = false;
  napi_status status = napi_is_array(env, list.value, &is_array);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  // Made once because two cases share it: a value that is not an array and an element that is not
  // a string.
  Invalid not_names{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                    "readCounters: " + what + " must be an array of strings"};
  if (!is_array) return not_names;
  std::uint32_t length = 0;
  status = napi_get_array_length(env, list.value, &length);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  // Cleared once the value is known to be an array, so an empty array replaces the default list
  // with none. An error further on can leave out half filled; read_options then returns the error
  // and drops its options.
  out.clear();
  for (std::uint32_t i = 0; i < length; ++i) {
    napi_value element;
    napi_valuetype type;
    status = napi_get_element(env, list.value, i, &element);
    if (status == napi_ok) status = napi_typeof(env, element, &type);
    if (status != napi_ok) return failed(status, "Failed to read the options");
    if (type != napi_string) return not_names;
    auto text = text_of(env, element, what.c_str());
    if (auto* error = std::get_if<Error>(&text)) return *error;
    if (auto* invalid = std::get_if<Invalid>(&text)) return *invalid;
    out.push_back(std::move(std::get<std::string>(text)));
  }
  // The order is by bytes ("Z" before "a"), and repeated names are kept.
  std::sort(out.begin(), out.end());
  return std::nullopt;
}

// options[name]: a text; left as it is when undefined.
std::optional<std::variant<Error, Invalid>> read_text(napi_env env, napi_value object,
                                                      const char* name, std::string& out) {
  auto p = property(env, object, name);
  if (auto* error = std::get_if<Error>(&p)) return *error;
  const Property& value = std::get<Property>(p);
  if (value.type == napi_undefined) return std::nullopt;
  const std::string what = std::string("options.") + name;
  if (value.type != napi_string) {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                   "readCounters: " + what + " must be a string"};
  }
  auto text = text_of(env, value.value, what.c_str());
  if (auto* error = std::get_if<Error>(&text)) return *error;
  if (auto* invalid = std::get_if<Invalid>(&text)) return *invalid;
  // An empty string is accepted and replaces the default, unlike undefined, which keeps it.
  out = std::move(std::get<std::string>(text));
  return std::nullopt;
}

// Checks the timeout, the lists of names, the texts and then the form of root, returning at the
// first that is wrong. Undefined gives the defaults; null is refused, as Node-API reports it as a
// type apart from objects. Properties with other names are not looked at.
std::variant<Options, Error, Invalid> read_options(napi_env env, napi_value object) {
  Options options;
  napi_valuetype type;
  napi_status status = napi_typeof(env, object, &type);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  if (type == napi_undefined) return options;
  if (type != napi_object) {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                   "readCounters: options must be an object"};
  }
  auto p = property(env, object, "filesystemTimeout");
  if (auto* error = std::get_if<Error>(&p)) return *error;
  const Property& timeout = std::get<Property>(p);
  if (timeout.type != napi_undefined) {
    if (timeout.type != napi_number) {
      return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                     "readCounters: options.filesystemTimeout must be a number of milliseconds"};
    }
    double ms = 0;
    status = napi_get_value_double(env, timeout.value, &ms);
    if (status != napi_ok) return failed(status, "Failed to read the options");
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well; testing ms < 0 || ms > kMaxTimeout would let it through.
    if (!(ms >= 0 && ms <= kMaxTimeout)) {
      return Invalid{Invalid::Kind::range, "ERR_OUT_OF_RANGE",
                     "readCounters: options.filesystemTimeout must be from 0 to 2147483647 "
                     "milliseconds"};
    }
    // Rounds up, so a small positive timeout does not turn into 0: 0.2 gives 1 and 1500.5 gives
    // 1501, while 0 stays 0. The range check must come first, since casting NaN or a value too
    // large for the integer is undefined.
    options.filesystem_timeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(ms)));
  }
  // Pairs each property name with the field it fills. A name added here or in the loop below also
  // belongs in kOptionNames, which is what JavaScript is told.
  for (auto [name, list] : {std::pair{"unaskedMounts", &options.mounts_unasked},
                            std::pair{"unreadInterfaces", &options.links_unread},
                            std::pair{"undescribedDevices", &options.devices_undescribed}}) {
    if (auto bad = read_names(env, object, name, *list)) {
      // The helper's variant has two alternatives and this function's has three, so the value is
      // taken out and wrapped again.
      if (auto* error = std::get_if<Error>(&*bad)) return *error;
      return std::get<Invalid>(*bad);
    }
  }
  for (auto [name, text] : {std::pair{"root", &options.root},
                            std::pair{"textfileDirectory", &options.textfile_directory}}) {
    if (auto bad = read_text(env, object, name, *text)) {
      if (auto* error = std::get_if<Error>(&*bad)) return *error;
      return std::get<Invalid>(*bad);
    }
  }
  // An empty root passes, and read_counters_with then keeps the Os it was given. The test for
  // empty also has to come first, because front() on an empty string is undefined.
  if (!options.root.empty() && options.root.front() != '/') {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_VALUE",
                   "readCounters: options.root must be an absolute path"};
  }
  return options;
}

// Leaves an exception pending in env, a TypeError or a RangeError by kind, with the code as its
// code property. The caller should return to JavaScript right after.
void throw_invalid(napi_env env, const Invalid& invalid) {
  if (invalid.kind == Invalid::Kind::type) {
    napi_throw_type_error(env, invalid.code.c_str(), invalid.message.c_str());
  } else {
    napi_throw_range_error(env, invalid.code.c_str(), invalid.message.c_str());
  }
}

}  // namespace

std::variant<Request, Error, Invalid> read_request(napi_env env, napi_callback_info info) {
  // Goes in as the room in argv. Node-API fills the places of missing arguments with undefined and
  // drops those past the second, so both elements can be read however many were passed.
  std::size_t argc = 2;
  napi_value argv[2] = {nullptr, nullptr};
  napi_status status = napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  if (status != napi_ok) return failed(status, "Failed to initialize napi function call.");
  Request request;
  napi_valuetype type;
  status = napi_typeof(env, argv[0], &type);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
  // Undefined keeps the Request's own default groups, whereas an empty array overwrites them with
  // an empty set. The groups are checked before the options, so their error is the one reported
  // when both are wrong.
  if (type != napi_undefined) {
    auto groups = read_groups(env, argv[0]);
    if (auto* error = std::get_if<Error>(&groups)) return *error;
    if (auto* invalid = std::get_if<Invalid>(&groups)) return *invalid;
    request.groups = std::get<Groups>(groups);
  }
  auto options = read_options(env, argv[1]);
  if (auto* error = std::get_if<Error>(&options)) return *error;
  if (auto* invalid = std::get_if<Invalid>(&options)) return *invalid;
  request.options = std::get<Options>(options);
  return request;
}

namespace {

// The live seam under another root, one per root for the life of the
// process (a seam keeps what it has learnt of its machine).
const platform::Os& rooted_os(const std::string& root) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<platform::LiveOs>> seams;
  // Held through both lookup and creation, so two threads asking for the same new root share one
  // seam.
  std::lock_guard<std::mutex> lock(mutex);
  // A new root gets a null slot, filled on the next line. Roots are compared as texts, so "/mnt"
  // and "/mnt/" have a seam each.
  std::unique_ptr<platform::LiveOs>& seam = seams[root];
  if (!seam) seam = std::make_unique<platform::LiveOs>(root);
  // The reference stays valid after the lock is released, because entries are not erased and the
  // seam sits behind a pointer that does not move.
  return *seam;
}

Result<napi_value> layout_value(napi_env env) {
  napi_value layout;
  napi_status status = napi_create_string_utf8(env, counters_layout().data(), counters_layout().size(), &layout);
  if (status != napi_ok) return failed(status, "Failed to make the counters' layout");
  return layout;
}

// The names of the groups `which` holds, in the rows' order.
template <bool (*which)(Group)>
Result<napi_value> groups_value(napi_env env) {
  // Starts at length 0 since the number of matches is not known yet; setting an element past the
  // end makes the array grow.
  napi_value list;
  napi_status status = napi_create_array_with_length(env, 0, &list);
  std::uint32_t n = 0;
  for (std::size_t i = 0; status == napi_ok && i < kGroupCount; ++i) {
    // The cast relies on the values of Group running from 0 in the same order as kGroupNames.
    if (!which(static_cast<Group>(i))) continue;
    Result<napi_value> name = system_info_node::to_js(env, std::string(kGroupNames[i]));
    if (!name) return name;
    // n counts the names written, not the groups seen, so the list has no holes: if groups 0 and 2
    // match, they land at 0 and 1.
    status = napi_set_element(env, list, n++, *name);
  }
  if (status != napi_ok) return failed(status, "Failed to make a list of groups");
  return list;
}

}  // namespace

// Returns the pair of arrays, or nullptr after throwing. Nothing is gathered until the whole
// request has been checked.
napi_value read_counters_with(napi_env env, napi_callback_info info, const platform::Os& os,
                              Gathering gathering) {
  auto request = read_request(env, info);
  if (auto* error = std::get_if<Error>(&request)) {
    system_info_node::throw_error(env, *error);
    return nullptr;
  }
  if (auto* invalid = std::get_if<Invalid>(&request)) {
    throw_invalid(env, *invalid);
    return nullptr;
  }
  const Request& r = std::get<Request>(request);
  // A root other than the machine's own reads the live seam under it.
  const bool rooted = &os == &platform::live_os() && !r.options.root.empty() && r.options.root != "/";
  // Because rooted compares addresses, a root switches the seam just when os is the live one;
  // another Os is read as given, with the root still passed along in the options. The counters
  // stay in a local while the tape is converted, as the tape holds its texts by pointer.
  const Counters counters =
      read_counters(rooted ? rooted_os(r.options.root) : os, r.groups, r.options, gathering);
  Result<napi_value> value = to_js(env, tape_of(counters));
  if (value) return *value;
  system_info_node::throw_error(env, value.error());
  return nullptr;
}

namespace {

// The names of the options read_options() takes.
constexpr std::string_view kOptionNames[] = {
    "filesystemTimeout", "unaskedMounts", "unreadInterfaces", "undescribedDevices",
    "root",              "textfileDirectory",
};

// The length is known here, so the array is made at full size. A failed call ends the loop through
// its condition and is reported once after it.
Result<napi_value> option_names_value(napi_env env) {
  napi_value list;
  napi_status status = napi_create_array_with_length(env, std::size(kOptionNames), &list);
  for (std::uint32_t i = 0; status == napi_ok && i < std::size(kOptionNames); ++i) {
    Result<napi_value> name = system_info_node::to_js(env, std::string(kOptionNames[i]));
    if (!name) return name;
    status = napi_set_element(env, list, i, *name);
  }
  if (status != napi_ok) return failed(status, "Failed to make the option names");
  return list;
}

// The predicate is a template argument of groups_value, which makes each list of groups a separate
// function taking only env, the same shape as layout_value.
constexpr system_info_node::Export kExports[] = {
    {"readCounters", "read_counters", read_counters_callback},
    {"layout", layout_value},
    {"defaultGroups", groups_value<read_by_default>},
    {"waitingGroups", groups_value<waits>},
    {"optionNames", option_names_value},
};

}  // namespace

// With noexcept, a C++ exception that got this far would end the process instead of unwinding into
// the JavaScript engine's frames.
napi_value read_counters_callback(napi_env env, napi_callback_info info) noexcept {
  return read_counters_with(env, info, platform::live_os(), Gathering::concurrent);
}

// The span points into kExports, which has static storage, so callers may keep it.
std::span<const system_info_node::Export> exports() { return kExports; }

napi_value register_module(napi_env env, napi_value exports_object) noexcept {
  return system_info_node::register_module(env, exports_object, exports());
}

}  // namespace system_info_counters
