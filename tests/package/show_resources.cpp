// Shows what Windows reads from a program's file for its Properties and for
// its start: the version resource as GetFileVersionInfoW and VerQueryValueW
// give it, and the application manifest.
//
//   show_resources PROGRAM.exe MANIFEST_FILE
//
// Writes one line "NAME VALUE" for each fact of the version resource: the
// fixed file and product versions, the file's system and type, the first
// translation, and each string of that translation that Explorer's
// Properties show. Writes resource 1 of type RT_MANIFEST, as it stands, to
// MANIFEST_FILE. Ends with 1 when the program has no version resource, 3
// when it has no manifest.
#include <windows.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

enum ExitStatus { shown = 0, no_version = 1, usage = 2, no_manifest = 3 };

constexpr const wchar_t* string_names[] = {
    L"FileDescription",  L"FileVersion", L"InternalName",  L"LegalCopyright",
    L"OriginalFilename", L"ProductName", L"ProductVersion"};

std::wstring wide_form(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length) - 1);
  return wide;
}

std::string utf8_form(const wchar_t* text) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr,
                      nullptr);
  narrow.resize(static_cast<std::size_t>(length) - 1);
  return narrow;
}

void show(const char* name, const std::string& value) {
  std::cout << name << ' ' << value << '\n';
}

std::string version_text(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) +
         "." + std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

std::string hex_text(DWORD value, std::size_t digits) {
  std::string text(digits, '0');
  for (std::size_t i = digits; i > 0; --i, value >>= 4) {
    text[i - 1] = "0123456789abcdef"[value & 0xF];
  }
  return text;
}

bool show_version(const std::wstring& program) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) {
    return false;
  }
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", &value, &length) ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  show("fixed_file_version",
       version_text(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  show("fixed_product_version",
       version_text(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  show("file_os", hex_text(fixed->dwFileOS, 8));
  show("file_type", hex_text(fixed->dwFileType, 8));

  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value,
                      &length) ||
      length < 2 * sizeof(WORD)) {
    return false;
  }
  const auto* translation = static_cast<const WORD*>(value);
  const std::string language =
      hex_text(translation[0], 4) + hex_text(translation[1], 4);
  show("translation", language);
  for (const wchar_t* name : string_names) {
    const std::wstring path =
        L"\\StringFileInfo\\" + wide_form(language.c_str()) + L"\\" + name;
    if (VerQueryValueW(block.data(), path.c_str(), &value, &length) &&
        length > 0) {
      show(utf8_form(name).c_str(),
           utf8_form(static_cast<const wchar_t*>(value)));
    }
  }
  return true;
}

// The file is loaded only as data: nothing of it runs.
bool save_manifest(const std::wstring& program, const char* manifest_file) {
  const HMODULE module =
      LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return false;
  const HRSRC found =
      FindResourceA(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  bool saved = false;
  if (bytes != nullptr) {
    std::ofstream file(manifest_file, std::ios::binary);
    file.write(static_cast<const char*>(bytes),
               static_cast<std::streamsize>(SizeofResource(module, found)));
    saved = static_cast<bool>(file);
  }
  FreeLibrary(module);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: show_resources PROGRAM.exe MANIFEST_FILE\n";
    return usage;
  }
  const std::wstring program = wide_form(argv[1]);
  if (!show_version(program)) return no_version;
  if (!save_manifest(program, argv[2])) return no_manifest;
  return shown;
}
