// tavrin_utils-x86.dll as a Windows host meets it: loaded and unloaded at run
// time, every function found by its plain name, and every function called
// with the C calling convention, in which the caller removes the arguments.
// This program does not link the DLL; it loads it itself.

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

constexpr const char* kDll = "tavrin_utils-x86.dll";

std::vector<std::string> ExportedNames() {
  const std::string path = std::string(TAVRIN_SOURCE_DIR) + "/cmake/exports.txt";
  std::ifstream in(path);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_')) {
      names.push_back(line);
    }
  }
  return names;
}

class Dll : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(kDll);
    ASSERT_NE(module_, nullptr) << kDll << " not loaded, error " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) {
      EXPECT_TRUE(FreeLibrary(module_));
    }
  }
  void* Find(const std::string& name) const {
    return reinterpret_cast<void*>(GetProcAddress(module_, name.c_str()));
  }
  HMODULE module_ = nullptr;
};

TEST_F(Dll, FindsEveryFunctionByItsPlainName) {
  const std::vector<std::string> names = ExportedNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_NE(Find(name), nullptr) << name;
    // Neither the leading underscore of C names nor a stdcall suffix.
    EXPECT_EQ(Find("_" + name), nullptr) << name;
  }
  EXPECT_EQ(Find("DllMain"), nullptr);
}

TEST(DllLifetime, LoadsAndUnloadsRepeatedly) {
  for (int i = 0; i < 3; ++i) {
    HMODULE module = LoadLibraryA(kDll);
    ASSERT_NE(module, nullptr) << "load " << i << ", error " << GetLastError();
    EXPECT_TRUE(FreeLibrary(module)) << "unload " << i;
  }
}

#if defined(__i386__)

struct Outcome {
  std::uint32_t bytesLeft;  // argument bytes still on the stack after the call
  std::uint32_t eax;        // the result of a function that returns an int or a pointer
};

// Pushes words[count - 1] down to words[0] and calls fn as a C caller does.
// After the return all the argument bytes are still on the stack when the
// callee leaves their removal to the caller (__cdecl), none when it removes
// them itself (__stdcall).
template <bool kReturnsDouble>
Outcome CallPushingWords(void* fn, const std::uint32_t* words, std::uint32_t count) {
  std::uint32_t left;
  std::uint32_t result;
  const std::uint32_t* end = words + count;
  asm volatile(
      "movl %%esp, %%edi\n\t"
      "1:\n\t"
      "cmpl %[begin], %[end]\n\t"
      "je 2f\n\t"
      "subl $4, %[end]\n\t"
      "pushl (%[end])\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "call *%[fn]\n\t"
      "movl %%eax, %%edx\n\t"
      ".if %c[x87]\n\t"
      "fstp %%st(0)\n\t"
      ".endif\n\t"
      "movl %%edi, %%eax\n\t"
      "subl %%esp, %%eax\n\t"
      "movl %%edi, %%esp\n\t"
      : "=&a"(left), "=&d"(result), [end] "+S"(end), [fn] "+c"(fn)
      : [begin] "b"(words), [x87] "i"(kReturnsDouble ? 1 : 0)
      : "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
  return {left, result};
}

// Each call is harmless with these arguments: a null handle (the filter
// functions report it through the flag, the analyser functions do nothing),
// a null output pointer, or valid arguments to a create function, whose
// object is then destroyed by `release` (called the same way, with the handle
// and, when releaseTakesFlag, the flag). kFlag marks the word that receives
// the address of an error flag.
constexpr std::uint32_t kFlag = 0xF1A6F1A6u;

struct Call {
  const char* name;
  bool returnsDouble;
  std::vector<std::uint32_t> words;
  const char* release = nullptr;
  bool releaseTakesFlag = false;
};

const Call kCalls[] = {
    {"create_custom_TFilter", false, {0, kFlag}},
    // _FilterParam by value, 16 bytes: band-pass (3), 500 Hz, 11.0 Hz.
    {"create_TFilter_by_param", false, {3, 500, 0, 0x40260000u, kFlag}, "delete_TFilter", true},
    {"TFilter_Filter", true, {0, 0, 0, kFlag}},
    {"TFilter_Filter_array", false, {0, 0, 0, kFlag}},
    {"TFilter_Reset", false, {0, kFlag}},
    {"TFilter_ClearParams", false, {0, kFlag}},
    {"TFilter_SetParams", false, {0, 0, kFlag}},
    {"getID_TFilter", false, {0, kFlag}},
    {"delete_TFilter", false, {0, kFlag}},
    {"create_TFilterList", false, {kFlag}, "delete_TFilterList", true},
    {"TFilterList_AddFilter", false, {0, 0, kFlag}},
    {"TFilterList_Filter", true, {0, 0, 0, kFlag}},
    {"TFilterList_Filter_array", false, {0, 0, 0, kFlag}},
    {"TFilterList_Reset", false, {0, kFlag}},
    {"TFilter_List_ClearFilters", false, {0, kFlag}},
    {"TFilterList_Delete_TFilter", false, {0, 0, kFlag}},
    {"delete_TFilterList", false, {0, kFlag}},
    {"get_preinstalled_filter_count", false, {0, kFlag}},
    {"get_preinstalled_filter_list", false, {0, kFlag}},
    {"createTavrinMathLib", false, {250, 1500, 10}, "freeTavrinMathLib", false},
    {"TavrinMathLibInitFilter", false, {0}},
    {"TavrinMathLibPushData", false, {0, 0, 0}},
    {"TavrinMathLibProcessDataArr", false, {0}},
    {"TavrinMathLibRRdetected", false, {0}},
    {"TavrinMathLibSetRRchecked", false, {0}},
    {"TavrinMathLibGetRR", true, {0}},
    {"TavrinMathLibGetHR", true, {0}},
    {"TavrinMathGetLastRpeakIndex", true, {0}},
    {"TavrinMathLibGetModa", true, {0}},
    {"TavrinMathLibGetAmplModa", true, {0}},
    {"TavrinMathLibGetVariationDist", true, {0}},
    {"TavrinMathLibGetPressureIndex", true, {0}},
    {"TavrinMathLibSetPressureAverage", false, {0, 0}},
    {"TavrinMathLibInitialSignalCorrupted", false, {0}},
    {"TavrinMathLibResetDataProcess", false, {0}},
    {"TavrinMathLibClearData", false, {0}},
    {"freeTavrinMathLib", false, {0}},
};

// Test names and failure messages show the name, not the bytes.
void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

class DllCall : public Dll, public ::testing::WithParamInterface<Call> {};

TEST_P(DllCall, CallerRemovesTheArguments) {
  const Call& call = GetParam();
  void* fn = Find(call.name);
  ASSERT_NE(fn, nullptr) << call.name << " not exported";

  bool flag = false;
  const auto flagWord = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&flag));
  std::vector<std::uint32_t> words = call.words;
  for (std::uint32_t& w : words) {
    if (w == kFlag) w = flagWord;
  }
  const auto count = static_cast<std::uint32_t>(words.size());
  const Outcome outcome = call.returnsDouble ? CallPushingWords<true>(fn, words.data(), count)
                                             : CallPushingWords<false>(fn, words.data(), count);
  EXPECT_EQ(outcome.bytesLeft, 4 * count) << call.name;
  if (call.release == nullptr) return;

  EXPECT_NE(outcome.eax, 0u) << call.name << " created nothing";
  EXPECT_FALSE(flag) << call.name;
  void* release = Find(call.release);
  ASSERT_NE(release, nullptr) << call.release << " not exported";
  std::vector<std::uint32_t> handle = {outcome.eax};
  if (call.releaseTakesFlag) handle.push_back(flagWord);
  const auto handleCount = static_cast<std::uint32_t>(handle.size());
  EXPECT_EQ(CallPushingWords<false>(release, handle.data(), handleCount).bytesLeft, 4 * handleCount)
      << call.release;
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, DllCall, ::testing::ValuesIn(kCalls),
                         tavrin_test::CaseName());

#endif  // __i386__

}  // namespace
