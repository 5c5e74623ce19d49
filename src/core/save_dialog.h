#pragma once
// The native save dialog as the export commands see it. The platform shows it on its main
// thread; ask() blocks the calling worker thread until the user answered.
#include <filesystem>
#include <string>
#include <string_view>

namespace brv {

struct FileTypeFilter {
  std::string name;
  std::string extension;  // lower case, without the dot
};

struct SaveDialogRequest {
  std::string title;
  std::string suggested_name;
  FileTypeFilter filter;
};

struct SaveDialogAnswer {
  enum class Kind {
    Cancelled,
    Chosen,   // path holds the chosen file
    NotAFile  // a location was chosen that is no local file; error says why
  };
  Kind kind = Kind::Cancelled;
  std::filesystem::path path;
  std::string error;
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual SaveDialogAnswer ask(const SaveDialogRequest& request) = 0;
};

// The glob that matches names ending in "." and extension in any letter case:
// "wav" → "*.[wW][aA][vV]".
std::string any_case_glob(std::string_view extension);

}  // namespace brv
