// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away; tests write their files here so that runs never see each other's leftovers.
#pragma once

#include <string>

namespace tesmarin::test {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

  private:
    std::string path_;
};

}  // namespace tesmarin::test
