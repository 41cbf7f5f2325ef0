// Link files written by our own encoder (what POSIX saves) load in the
// system's shell link object with the same target, arguments and directory.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "util/shortcut.h"

namespace tvstd::util {
namespace {

// Saves the encoder's bytes as a real .lnk file, has the system's shell link object load it
// through IPersistFile, and compares what that object's getters return with the fields set here.
TEST(ShellLinkFile, OurEncodingLoadsInTheSystemObject) {
  ShellLink link;
  link.target = "C:\\windows\\notepad.exe";
  link.arguments = " -x";
  link.workingDirectory = "C:\\windows";
  const auto bytes = EncodeShellLink(link);
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  // GetTempPathA returns a folder ending in a backslash, so the file name is appended directly.
  const std::string file = std::string(dir) + "tvstd-link-test.lnk";
  {
    // The block ends the stream's life, which flushes and closes the file before Load opens it.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellLinkA* shell = nullptr;
  IPersistFile* persist = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkA, reinterpret_cast<void**>(&shell))));
  ASSERT_TRUE(
      SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))));
  wchar_t wide[MAX_PATH];
  // IPersistFile takes a wide path; the length -1 converts the terminator too.
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  ASSERT_TRUE(SUCCEEDED(persist->Load(wide, STGM_READ)));
  char text[MAX_PATH] = {};
  // SLGP_RAWPATH asks for the path as stored, with no environment variables expanded.
  ASSERT_TRUE(SUCCEEDED(shell->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)));
  EXPECT_STRCASEEQ(text, link.target.c_str());
  ASSERT_TRUE(SUCCEEDED(shell->GetArguments(text, MAX_PATH)));
  EXPECT_STREQ(text, " -x");
  ASSERT_TRUE(SUCCEEDED(shell->GetWorkingDirectory(text, MAX_PATH)));
  EXPECT_STREQ(text, "C:\\windows");
  // Both pointers hold their own reference on the object, and both are released before COM is shut
  // down.
  persist->Release();
  shell->Release();
  CoUninitialize();
  DeleteFileA(file.c_str());
}

}  // namespace
}  // namespace tvstd::util
