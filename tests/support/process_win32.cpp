#include "tests/support/process.h"

#include <string>
#include <string_view>
#include <windows.h>

namespace {

// Appends `argument` so that the C library of the started program splits it
// back out unchanged: quoted when it holds blanks or quotes (or is empty),
// with the backslashes in front of a quote doubled.
void appendArgument(std::string& line, const char* argument) {
  if (!line.empty()) line += ' ';
  if (*argument != '\0' && std::string_view(argument).find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char* next = argument;; ++next) {
    if (*next == '\\') {
      ++backslashes;
      continue;
    }
    if (*next == '\0') {
      line.append(backslashes * 2, '\\');
      break;
    }
    if (*next == '"') {
      line.append(backslashes * 2 + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    line += *next;
    backslashes = 0;
  }
  line += '"';
}

// An inheritable handle on `name`; INVALID_HANDLE_VALUE when it cannot be had.
HANDLE openInheritable(const char* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return ::CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void closeIfOpen(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

}  // namespace

int runProgram(const char* const* arguments, const char* const* environment, const char* workingFolder,
               const char* outputFile, const char* errorFile) {
  std::string commandLine;
  for (const char* const* argument = arguments; *argument != nullptr; ++argument) {
    appendArgument(commandLine, *argument);
  }
  // The block is the entries one behind the other, each with its NUL, and one
  // more NUL at the end (two when there are no entries).
  std::string environmentBlock;
  if (environment != nullptr) {
    for (const char* const* entry = environment; *entry != nullptr; ++entry) {
      environmentBlock += *entry;
      environmentBlock += '\0';
    }
    if (environmentBlock.empty()) environmentBlock += '\0';
    environmentBlock += '\0';
  }

  HANDLE input = openInheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE output = outputFile != nullptr ? openInheritable(outputFile, GENERIC_WRITE, CREATE_ALWAYS)
                                        : openInheritable("NUL", GENERIC_WRITE, OPEN_EXISTING);
  // This process's standard error may not be inheritable; hand on a copy.
  HANDLE error = nullptr;
  HANDLE ownError = ::GetStdHandle(STD_ERROR_HANDLE);
  if (errorFile != nullptr) {
    error = openInheritable(errorFile, GENERIC_WRITE, CREATE_ALWAYS);
  } else if (ownError != nullptr && ownError != INVALID_HANDLE_VALUE) {
    ::DuplicateHandle(::GetCurrentProcess(), ownError, ::GetCurrentProcess(), &error, 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
  }

  int status = -1;
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION started{};
    if (::CreateProcessA(arguments[0], commandLine.data(), nullptr, nullptr, TRUE, 0,
                         environment != nullptr ? environmentBlock.data() : nullptr, workingFolder, &startup,
                         &started)) {
      ::CloseHandle(started.hThread);
      DWORD code = 0;
      if (::WaitForSingleObject(started.hProcess, INFINITE) == WAIT_OBJECT_0 &&
          ::GetExitCodeProcess(started.hProcess, &code) && code <= 255) {
        // Anything wider is no exit status of a program that ended normally
        // (an exception code, or a status the program did not narrow).
        status = static_cast<int>(code);
      }
      ::CloseHandle(started.hProcess);
    }
  }
  closeIfOpen(input);
  closeIfOpen(output);
  closeIfOpen(error);
  return status;
}
