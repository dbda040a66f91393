// What the Insert File and Save a Copy tests share: the file dialog's answer,
// a converters.ini of their own, the progress window shown.
#pragma once

#include "platform/gui/Dialogs.h"
#include "platform/os/SysPaths.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QProgressDialog>
#include <filesystem>
#include <string>

// The file dialog answers with path through the filter's first entry.
inline void ChooseFile(TInteractionScript& script, const std::string& path) {
  script.Do([path](TInteraction& r) {
    r.FileName = path;
    r.FilterIndex = 1;
    return mrOk;
  });
}

// converters.ini in the test's configuration folder, for its lifetime.
struct TConvertersIni {
  explicit TConvertersIni(const std::string& text) {
    std::filesystem::create_directories(Path.parent_path());
    qytest::WriteFileBytes(Path, text);
  }
  ~TConvertersIni() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::filesystem::path Path = std::filesystem::path(GetConfigFolder()) / "quillory" / "converters.ini";
};

inline QProgressDialog* ShownProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) return p;
  return nullptr;
}
