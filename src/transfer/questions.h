#pragma once

#include <string>

namespace telvano {

// The questions a command asks before it does something that cannot be
// undone. The window shows each as a Yes/No box with `text`; the command line
// answers from its flags by the kind of question.
enum class Question {
  DropUnsavedDump,    // the dump in the buffer has not been saved
  WriteDoubtfulData,  // the data to write is not sound SysEx
  ReplaceFile,        // the file to save to exists
};

class Questions {
 public:
  virtual ~Questions() = default;
  // True for Yes.
  virtual bool ask(Question question, const std::string& text) = 0;
};

}  // namespace telvano
