// Answers the windows' dialogs and message boxes from a script and records
// what they showed, so tests drive the real widgets offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <deque>
#include <functional>
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompts.h"

namespace halvesk::testing {

struct Box {
  std::string Text, Caption;
  MsgIcon Icon;
  bool BlocksWindows;
};

class ScriptedPrompts : public Prompts {
public:
  // The files the open dialog answers with, in order; nothing = cancelled.
  std::deque<std::optional<std::string>> Files;
  std::deque<Answer> Answers;
  // What the user does in each of the window's own dialogs, in order: sets
  // its fields and says whether to accept. The titles of those shown.
  std::deque<std::function<bool(QDialog&)>> Forms;
  std::vector<std::string> FormsShown;

  // Where the user presses Cancel in work the window runs off its thread:
  // asked at each step with the work's label; true cancels there. The
  // labels of the work run, in order.
  std::function<bool(const std::string& label, std::size_t done, std::size_t total)> CancelWork;
  std::vector<std::string> WorkRun;

  std::vector<Box> Boxes;
  std::vector<std::string> Questions;
  std::vector<Choices> QuestionChoices;
  struct DialogSeen {
    std::string Title, Filter, FileName, Directory;
  };
  std::vector<DialogSeen> Dialogs;

  std::optional<std::string> ChooseFile(QFileDialog& dialog) override {
    const QStringList filters = dialog.nameFilters();
    // The file name as the dialog's name field shows it, and its folder.
    const auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    Dialogs.push_back({dialog.windowTitle().toStdString(), filters.isEmpty() ? "" : filters.first().toStdString(),
                       name ? name->text().toStdString() : "", QDir::toNativeSeparators(dialog.directory().absolutePath()).toStdString()});
    if (Files.empty()) {
      ADD_FAILURE() << "open dialog shown with no answer scripted";
      return std::nullopt;
    }
    auto file = Files.front();
    Files.pop_front();
    return file;
  }

  void Message(const std::string& text, const std::string& caption, MsgIcon icon, bool blocksWindows) override {
    Boxes.push_back({text, caption, icon, blocksWindows});
  }

  bool Run(QDialog& dialog) override {
    FormsShown.push_back(dialog.windowTitle().toStdString());
    if (Forms.empty()) {
      ADD_FAILURE() << "dialog \"" << FormsShown.back() << "\" shown with no answer scripted";
      return false;
    }
    auto form = std::move(Forms.front());
    Forms.pop_front();
    return form(dialog);
  }

  bool CancelsWork(const std::string& label, std::size_t done, std::size_t total) override {
    if (done == 0) WorkRun.push_back(label);
    return CancelWork && CancelWork(label, done, total);
  }

  Answer Ask(const std::string& text, const std::string&, Choices choices = Choices::YesNoCancel) override {
    Questions.push_back(text);
    QuestionChoices.push_back(choices);
    if (Answers.empty()) {
      ADD_FAILURE() << "question asked with no answer scripted: " << text;
      return Answer::Cancel;
    }
    Answer a = Answers.front();
    Answers.pop_front();
    if (a == Answer::No && choices == Choices::YesCancel) ADD_FAILURE() << "No answered where the question has no No: " << text;
    return a;
  }
};

}  // namespace halvesk::testing
