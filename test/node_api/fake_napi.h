// A small stand-in for the Node-API host: values live in an arena, every
// call is logged, and any function can be made to fail on its n-th call
// with a chosen status. It implements only the calls the addon layer makes.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct napi_value__ {
  enum class Kind { Undefined, Null, Boolean, Number, String, Symbol, Object, Function,
                    External, BigInt, Date, Array, ArrayBuffer, Float64Array };
  Kind kind = Kind::Undefined;
  double number = 0;  // Number, and the time value of a Date
  std::string text;   // String, and the name of a Function
  std::vector<std::pair<std::string, napi_value>> properties;  // in insertion order
  std::vector<napi_value> elements;
  std::vector<double> doubles;  // the bytes of an ArrayBuffer, and what a Float64Array views
  napi_callback callback = nullptr;

  // The property `name`, or nullptr.
  napi_value get(const std::string& name) const;
  std::vector<std::string> keys() const;
};

namespace fake {

using Kind = napi_value__::Kind;

struct Host {
  std::vector<std::unique_ptr<napi_value__>> arena;
  std::vector<std::string> calls;  // function names, in call order
  std::map<std::string, int> counts;
  std::map<std::string, std::pair<int, napi_status>> failures;  // name -> (nth, status)
  napi_value pending = nullptr;
  // The arguments and receiver of the callback being called.
  std::vector<napi_value> arguments;
  napi_value receiver = nullptr;
  // Called at the start of every call, with the function's name.
  std::function<void(const char*)> on_call;
};

// Starts afresh: no values, no log, no failures, nothing pending.
void reset();
Host& host();
napi_env env();

// Makes the `nth` call (counting from 1) of `function` return `status`.
void fail(const std::string& function, int nth, napi_status status);

// The status the call `function` should return now, counting the call.
napi_status enter(const char* function);

napi_value make(Kind kind);
napi_value number(double value);
napi_value string(const std::string& text);
napi_value object();

// Calls `callback` as the host would, with `arguments`.
napi_value call(napi_callback callback, std::vector<napi_value> arguments = {});

// How many times `function` was called since the last reset.
int count(const std::string& function);

}  // namespace fake
