#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/common/Dialogs.h"

namespace tindrel::test {

// Dialogs answered from a script. Every call is recorded as "kind" or "kind: text", e.g.
// "confirm: Delete selected item?", so a test can check exactly what the user was asked.
// A call with no scripted answer left is answered as if the user cancelled (empty, No).
class ScriptedDialogs final : public Dialogs {
 public:
  std::vector<std::string> calls;
  // The detailed text of each report(), whose main text is recorded as "information: text".
  std::vector<std::string> details;
  std::vector<EndReport> ends;
  std::vector<std::string> proposedNames;  // by savePngFile

  std::deque<QStringList> gifFilesAnswers;
  std::deque<QString> pngFileAnswers;
  std::deque<QString> folderAnswers;
  std::deque<bool> confirmAnswers;
  // Each answers one askExportChoices from what the window proposed (nullopt: cancelled).
  std::deque<std::function<std::optional<ExportChoices>(const ExportChoices&)>> exportAnswers;
  std::vector<ExportChoices> proposedExports;
  // Runs once, while the next question is open, as events reach the window under a real modal
  // question (e.g. the work ends meanwhile).
  std::function<void()> whileAsked;

  QStringList openGifFiles() override {
    calls.push_back("openGifFiles");
    return next(gifFilesAnswers);
  }
  QString savePngFile(const QString& proposedName) override {
    calls.push_back("savePngFile");
    proposedNames.push_back(proposedName.toStdString());
    return next(pngFileAnswers);
  }
  QString pickFolder() override {
    calls.push_back("pickFolder");
    return next(folderAnswers);
  }
  void information(const QString& text) override {
    calls.push_back("information: " + text.toStdString());
  }
  void report(const QString& text, const QString& detailedText) override {
    information(text);
    details.push_back(detailedText.toStdString());
  }
  // Recorded as "information: text", its failures (when any) in details, the whole in ends.
  void endMessage(const EndReport& report) override {
    information(report.text);
    if (!report.failures.isEmpty())
      details.push_back(report.failures.toStdString());
    ends.push_back(report);
  }
  bool confirm(const QString& text) override {
    calls.push_back("confirm: " + text.toStdString());
    asking_ = true;
    closed_ = false;
    if (whileAsked)
      std::exchange(whileAsked, nullptr)();
    asking_ = false;
    const bool yes = next(confirmAnswers);
    return yes && !closed_;  // a closed question was never answered
  }
  // Recorded as "closeQuestion" while a question is open.
  void closeQuestion() override {
    if (!asking_ || closed_)
      return;
    calls.push_back("closeQuestion");
    closed_ = true;
  }
  std::optional<ExportChoices> askExportChoices(const ExportChoices& proposed) override {
    calls.push_back("askExportChoices");
    proposedExports.push_back(proposed);
    if (exportAnswers.empty())
      return std::nullopt;
    auto answer = std::move(exportAnswers.front());
    exportAnswers.pop_front();
    return answer(proposed);
  }
  void openFolder(const QString& folder) override {
    calls.push_back("openFolder: " + folder.toStdString());
  }

 private:
  bool asking_ = false;
  bool closed_ = false;

  template <typename T>
  static T next(std::deque<T>& answers) {
    if (answers.empty())
      return T();
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace tindrel::test
