// /proc/sys/fs/file-nr: figures exactly when the text is three words of
// digits, each figure the digits of its word.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/file_nr.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::FileNr> f = platform::parse_file_nr(input);
  std::vector<std::string_view> words = all_words(input);
  bool numbers = words.size() == 3 && digits_of(words[0]) && digits_of(words[1]) && digits_of(words[2]);
  check(f.has_value() == numbers);
  if (f) {
    check(f->allocated == *digits_of(words[0]));
    check(f->unused == *digits_of(words[1]));
    check(f->maximum == *digits_of(words[2]));
  }
}
